# kestrova_warnings: the warning set every target of the project compiles with.
add_library(kestrova_warnings INTERFACE)
target_compile_options(kestrova_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-align -Wnull-dereference -Wimplicit-fallthrough)
if(KESTROVA_WERROR)
  target_compile_options(kestrova_warnings INTERFACE -Werror)
endif()

# kestrova_add_library(name SOURCES...): one static library per subsystem folder,
# with src/ as include root so headers read <kestrova/platform/Component.h>; src/ holds nothing but
# kestrova/, so no header of a consumer can stand in for one of ours.
function(kestrova_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE kestrova_warnings)
endfunction()
