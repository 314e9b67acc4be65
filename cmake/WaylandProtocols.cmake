# SPDX-License-Identifier: MIT
# kestrova_wayland_protocols(target client|server "name|protocol.xml" ...): generates, with
# wayland-scanner, each protocol's header for that side (name-client.h or name-server.h) and its
# code (name-<side>-protocol.c) in the target's build folder, and adds both to target. The code is
# compiled into the target itself, so that the interface descriptions it names are the target's own
# (hidden) copies; being generated, it is not held to the project's warning rules.
function(kestrova_wayland_protocols target side)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/protocols)
  foreach(entry IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 xml)
    set(header ${dir}/${name}-${side}.h)
    set(code ${dir}/${name}-${side}-protocol.c)
    add_custom_command(
      OUTPUT ${header} ${code}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${WAYLAND_SCANNER} ${side}-header ${xml} ${header}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml}
      VERBATIM)
    target_sources(${target} PRIVATE ${header} ${code})
    set_source_files_properties(${code} PROPERTIES COMPILE_OPTIONS "-w")
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
