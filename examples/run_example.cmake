# cmake -DCHECKER=... -DFOLDER=... -DEXPECTED_LINE=... -DEXPECTED_STATUS=... -P run_example.cmake
execute_process(COMMAND ${CHECKER} WORKING_DIRECTORY ${FOLDER}
                OUTPUT_VARIABLE line ERROR_VARIABLE errors RESULT_VARIABLE status)
message("kav-check in ${FOLDER} printed: ${line}exit status: ${status}")
if(NOT line STREQUAL "${EXPECTED_LINE}\n" OR NOT status EQUAL EXPECTED_STATUS OR NOT errors STREQUAL "")
    message(FATAL_ERROR "expected ${EXPECTED_LINE} with exit status ${EXPECTED_STATUS}")
endif()
