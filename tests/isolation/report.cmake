# Fails when the port guard refused any test process a default port of the
# programs in the machine's own network during this run.
if(EXISTS "${LOG}")
    file(READ "${LOG}" _refused)
    if(NOT _refused STREQUAL "")
        message(FATAL_ERROR "test processes tried to bind the programs' default ports on the machine's own network:\n${_refused}")
    endif()
endif()
message(STATUS "no test process bound a default port of the programs on the machine's own network")
