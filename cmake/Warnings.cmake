# SPDX-License-Identifier: MIT
# kestrova_warnings: the warning set every target of the project compiles with.
add_library(kestrova_warnings INTERFACE)
if(MSVC)
  # Visual C++ on Windows: its own level 4, standard conformance, sources read as UTF-8.
  target_compile_options(kestrova_warnings INTERFACE /W4 /permissive- /utf-8)
  if(KESTROVA_WERROR)
    target_compile_options(kestrova_warnings INTERFACE /WX)
  endif()
else()
  target_compile_options(kestrova_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wnull-dereference -Wimplicit-fallthrough
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>)
  if(KESTROVA_WERROR)
    target_compile_options(kestrova_warnings INTERFACE -Werror)
  endif()
endif()

# kestrova_add_library(name SOURCES...): one library per subsystem folder (static unless
# BUILD_SHARED_LIBS). Its public headers are under include/ (<kestrova/ui/Form.h>), which is all that
# programs see and all that is installed; its own sources also see the internal headers under src/.
# include/ and src/ hold nothing but kestrova/, so no header of a consumer can stand in for one of
# ours. Symbols are hidden unless a header marks them KESTROVA_API; shared libraries carry the
# version in their SONAME. The code is position independent in static builds too, so that a
# program's own shared library (a plugin) can take the static libraries in.
function(kestrova_add_library name)
  add_library(${name} ${ARGN})
  add_library(Kestrova::${name} ALIAS ${name})
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:kestrova_warnings>)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON
    INSTALL_RPATH "$ORIGIN"  # shared: each library finds the others beside it, wherever installed
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
endfunction()
