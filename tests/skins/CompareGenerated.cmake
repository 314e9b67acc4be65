# SPDX-License-Identifier: MIT
# Runs the skin generator into WORK_DIR and fails unless its output matches the files in SKIN_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${GENERATOR} --skin ${SKIN} ${WORK_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "skin_generator failed")
endif()
foreach(f src_image.png src_image@2x.png skin.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${f} ${SKIN_DIR}/${f} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${f} differs from the generator's output: run skin_generator --skin ${SKIN} skins/${SKIN} and commit")
  endif()
endforeach()
