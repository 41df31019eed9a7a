# Prints the size of a linked DOS program and what is left of its 64 KB segment (PSP, code, data, .bss, stack).
file(SIZE "${BINARY}" fileBytes)
execute_process(COMMAND "${NM}" "${ELF}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)

function(symbol_value name result)
    string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] ${name}\n" found "${symbols}")
    if(NOT found)
        message(FATAL_ERROR "no ${name} in ${ELF}")
    endif()
    math(EXPR value "0x${CMAKE_MATCH_1}")
    set(${result} ${value} PARENT_SCOPE)
endfunction()

symbol_value(__stack_top segmentBytes)
symbol_value(STACK_SIZE stackBytes)
math(EXPR leftBytes "65536 - ${segmentBytes}")
get_filename_component(name "${BINARY}" NAME)
message(STATUS "${name}: ${fileBytes} bytes; in memory ${segmentBytes} bytes with PSP, .bss and a ${stackBytes}-byte "
               "stack (its DOS block); ${leftBytes} bytes of the 64 KB segment left")
