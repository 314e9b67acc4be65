# SPDX-License-Identifier: MIT
# Runs PROGRAM SKIN with no display, no compositor and no backend asked for, and checks that it
# ends with status 1 and an error naming what to set (never a crash, never a silent headless run).
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=KESTROVA_BACKEND
          ${PROGRAM} ${SKIN}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status} instead of 1\nstdout: ${out}\nstderr: ${err}")
endif()
foreach(part "no window system to open windows on" "DISPLAY is not set" "KESTROVA_BACKEND=headless")
  string(FIND "${err}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the error does not say \"${part}\": ${err}")
  endif()
endforeach()
message(STATUS "${err}")
