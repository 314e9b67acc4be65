# SPDX-License-Identifier: MIT
# The test docs.UndocumentedNameFails: the reference test must fail on a public name without a doc
# comment. Copies the installed headers, takes the doc comment off TTimer::OnTimer, runs Doxygen
# with the test's configuration over the copy and expects a failure naming OnTimer.
# Arguments: DOXYGEN, DOXYFILE (the test's configuration), SOURCE (include/kestrova), EXTRA (the
# main page and namespace docs), WORK (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE} DESTINATION ${WORK}/include)
set(header ${WORK}/include/kestrova/ui/Timer.h)
file(READ ${header} text)
string(REGEX REPLACE "[ ]*///[^\n]*\n([ ]*TNotifyEvent OnTimer;)" "\\1" stripped "${text}")
if(stripped STREQUAL text)
  message(FATAL_ERROR "Timer.h has no doc comment directly above OnTimer to take away")
endif()
file(WRITE ${header} "${stripped}")
string(REPLACE ";" " " extra "${EXTRA}")
file(WRITE ${WORK}/Doxyfile "@INCLUDE = ${DOXYFILE}\nINPUT = ${WORK}/include/kestrova ${extra}\n"
                            "OUTPUT_DIRECTORY = ${WORK}/out\nSTRIP_FROM_PATH = ${WORK}/include\n")
execute_process(COMMAND ${DOXYGEN} ${WORK}/Doxyfile WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "Doxygen passed headers with an undocumented TTimer::OnTimer:\n${out}${err}")
endif()
if(NOT err MATCHES "OnTimer")
  message(FATAL_ERROR "Doxygen failed without naming OnTimer:\n${out}${err}")
endif()
message(STATUS "Doxygen refused the undocumented OnTimer: ${err}")
