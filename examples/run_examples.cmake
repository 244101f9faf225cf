# cmake -DCHECKER=... -DEXAMPLES=... -DENTRIES=folder|line|status[,...] -P run_examples.cmake
# Runs kav-check in each example's folder and prints what it printed: one
# line an example. Any line, status or standard error other than expected
# fails.
string(REPLACE "," ";" entries "${ENTRIES}")
set(summary "\nkav-check on the bundled examples:\n")
set(wrong "")
foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 folder)
    list(GET fields 1 expected_line)
    list(GET fields 2 expected_status)
    execute_process(COMMAND ${CHECKER} WORKING_DIRECTORY ${EXAMPLES}/${folder}
                    OUTPUT_VARIABLE line ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(REGEX REPLACE "\n$" "" shown "${line}")
    string(LENGTH "examples/${folder}" width)
    math(EXPR padding "22 - ${width}")
    string(REPEAT " " ${padding} gap)
    string(LENGTH "${shown}" width)
    math(EXPR padding "34 - ${width}")
    if(padding LESS 1)
        set(padding 1)
    endif()
    string(REPEAT " " ${padding} line_gap)
    string(APPEND summary "  examples/${folder}${gap}${shown}${line_gap}exit status ${status}\n")
    if(NOT line STREQUAL "${expected_line}\n" OR NOT status EQUAL expected_status
       OR NOT errors STREQUAL "")
        string(APPEND wrong "  examples/${folder}: expected ${expected_line} with exit status "
                            "${expected_status}\n")
    endif()
endforeach()
message("${summary}")
if(NOT wrong STREQUAL "")
    message(FATAL_ERROR "not as expected:\n${wrong}")
endif()
