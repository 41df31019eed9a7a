# Lists the variables the program's objects define, for the guard of the program's state in the
# in-process tests (program_symbols.cpp): one {file, name} line each, `file` the source of a variable
# of one object (an unnamed namespace, static), empty for a global one.
#   cmake -DNM=nm "-DOBJECTS=a.o;b.o" -DOUTPUT=program_symbols.inc -P program_symbols.cmake
set(lines "")
foreach(object IN LISTS OBJECTS)
    execute_process(COMMAND "${NM}" --defined-only "${object}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(source "${object}" NAME_WLE)
    string(REGEX MATCHALL "[^\n]+" symbols "${symbols}")
    foreach(symbol IN LISTS symbols)
        # Data and .bss, of the object alone (lower case) or global; weak and unique ones are global.
        if(NOT symbol MATCHES "^[0-9a-f]+ ([bBdDVu]) (.+)$")
            continue()
        endif()
        set(type "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        set(file "")
        if(type MATCHES "^[bd]$")
            set(file "${source}")
        endif()
        string(APPEND lines "{\"${file}\", \"${name}\"},\n")
    endforeach()
endforeach()
if(lines STREQUAL "")
    message(FATAL_ERROR "no variables in the program's objects: ${OBJECTS}")
endif()
file(WRITE "${OUTPUT}.new" "${lines}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
