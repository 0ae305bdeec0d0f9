# What keeps a test off the machine's own network and link: every test runs
# under zen_netns (a user and network namespace of its own, link segments
# named after the run), and every process it starts carries the port guard,
# which refuses the programs' default ports in the machine's namespace and
# logs the offender for the port_guard_report test at the end of the run.
# Both are compiled without the project's flags: the guard is preloaded into
# shells, Python and X servers as well as into sanitized programs.

set(ZEN_ISOLATION_DIR ${CMAKE_BINARY_DIR}/tests/isolation)
set(ZEN_TEST_LAUNCH ${ZEN_ISOLATION_DIR}/zen_netns)
# An X server of the test's own (zen_xvfb_run.sh says why not xvfb-run).
set(ZEN_XVFB_RUN ${CMAKE_SOURCE_DIR}/tests/isolation/zen_xvfb_run.sh)
set(ZEN_PORT_GUARD ${ZEN_ISOLATION_DIR}/libzen_portguard.so)
set(ZEN_PORT_GUARD_LOG ${CMAKE_BINARY_DIR}/port-guard.log)
set(_iso_src ${CMAKE_SOURCE_DIR}/tests/isolation)
add_custom_command(OUTPUT ${ZEN_TEST_LAUNCH}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEN_ISOLATION_DIR}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -O2 -Wall -o ${ZEN_TEST_LAUNCH} ${_iso_src}/zen_netns.cpp
    DEPENDS ${_iso_src}/zen_netns.cpp VERBATIM)
add_custom_command(OUTPUT ${ZEN_PORT_GUARD}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEN_ISOLATION_DIR}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -O2 -Wall -shared -fPIC -o ${ZEN_PORT_GUARD}
            ${_iso_src}/zen_portguard.cpp -ldl
    DEPENDS ${_iso_src}/zen_portguard.cpp VERBATIM)
add_custom_target(zen_isolation ALL DEPENDS ${ZEN_TEST_LAUNCH} ${ZEN_PORT_GUARD})

# The sanitizer runtime wants to be the first library loaded; the guard is
# preloaded ahead of it and intercepts nothing the runtime does.
set(ZEN_ASAN_WITH_GUARD "verify_asan_link_order=0")

# zen_isolate_test(test...): the guard's environment and its fixture, added to
# what the tests have. Call it after the tests' own ENVIRONMENT is set, in
# the folder that made them; their command starts with ${ZEN_TEST_LAUNCH}.
function(zen_isolate_test)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
        "LD_PRELOAD=${ZEN_PORT_GUARD}" "ZEN_PORT_GUARD_LOG=${ZEN_PORT_GUARD_LOG}")
    set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED port_guard)
endfunction()
