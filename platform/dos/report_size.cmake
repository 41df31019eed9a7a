# Prints the size of a linked DOS program and what is left of its 64 KB segment (PSP, code, data, .bss, stack).
file(SIZE "${BINARY}" fileBytes)
execute_process(COMMAND "${NM}" "${ELF}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] __stack_top" found "${symbols}")
if(NOT found)
    message(FATAL_ERROR "no __stack_top in ${ELF}")
endif()
math(EXPR segmentBytes "0x${CMAKE_MATCH_1}")
math(EXPR leftBytes "65536 - ${segmentBytes}")
math(EXPR blockBytes "(${segmentBytes} + 15) / 16 * 16")
get_filename_component(name "${BINARY}" NAME)
message(STATUS "${name}: ${fileBytes} bytes; ${segmentBytes} of the 64 KB segment in use with .bss and stack, "
               "${leftBytes} bytes left; DOS block ${blockBytes} bytes")
