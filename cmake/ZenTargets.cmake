# Helpers that keep every folder's CMakeLists short: one library per folder,
# one test program per tests/<folder>/tst_*.cpp, one benchmark per bench_*.cpp.

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

set(ZEN_PCH_HEADERS
    <QtCore/QByteArray> <QtCore/QString> <QtCore/QStringList> <QtCore/QVector>
    <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QMutex> <QtCore/QObject>
    <QtCore/QVariant> <QtCore/QDebug> <QtCore/QXmlStreamReader> <QtCore/QXmlStreamWriter>
    <QtCore/QFile> <QtCore/QDir> <QtCore/QPointer> <QtCore/QSharedPointer>
    <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter>
    <vector> <memory> <cmath> <algorithm> <functional>)

# zen_add_library(NAME folder-relative-target
#                 [DEPS libs...] [QT components...] [EXCLUDE files...])
# Takes every .cpp/.h directly in the current folder (not its sub-folders).
function(zen_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;QT;EXCLUDE;EXTRA" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    foreach(_ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
    endforeach()
    add_library(${name} STATIC ${_src} ${ARG_EXTRA})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC Qt5::Core Qt5::Gui ${ARG_DEPS})
    foreach(_qt IN LISTS ARG_QT)
        target_link_libraries(${name} PUBLIC Qt5::${_qt})
    endforeach()
    target_precompile_headers(${name} REUSE_FROM zen_lib_pch)
    zen_unity(${name} ${_src})
    zen_skip_moc_pch(${name})
endfunction()

# Unity build: a target's sources are compiled in batches, each batch one
# translation unit that includes its sources by their path from the batch's
# own folder, so that the batch files read the same in every clone and ccache
# hits across folders (CMake's own batches name sources by absolute path);
# the source root is on no include path, so that a header is reachable only
# through the library that holds it.
# -DZEN_UNITY=OFF compiles every source alone, which shows a missing include
# that a batch hides.
option(ZEN_UNITY "Compile the libraries in batches of sources" ON)
set(ZEN_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")

function(zen_unity target)
    set(_cpp ${ARGN})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    list(LENGTH _cpp _n)
    if(NOT ZEN_UNITY OR _n LESS 2)
        return()
    endif()
    list(SORT _cpp)
    set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
    set(_batches)
    set(_text)
    set(_count 0)
    set(_index 0)
    foreach(_f IN LISTS _cpp)
        file(RELATIVE_PATH _rel ${_dir} ${_f})
        string(APPEND _text "#include \"${_rel}\"\n")
        math(EXPR _count "${_count} + 1")
        if(_count EQUAL ZEN_UNITY_BATCH)
            file(CONFIGURE OUTPUT ${_dir}/batch_${_index}.cpp CONTENT "${_text}")
            list(APPEND _batches ${_dir}/batch_${_index}.cpp)
            math(EXPR _index "${_index} + 1")
            set(_text)
            set(_count 0)
        endif()
    endforeach()
    if(_count GREATER 0)
        file(CONFIGURE OUTPUT ${_dir}/batch_${_index}.cpp CONTENT "${_text}")
        list(APPEND _batches ${_dir}/batch_${_index}.cpp)
    endif()
    # The sources stay in the target, so that moc still reads them, but are
    # compiled only through their batch.
    set_source_files_properties(${_cpp} PROPERTIES HEADER_FILE_ONLY ON)
    set_source_files_properties(${_batches} PROPERTIES SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE ${_batches})
endfunction()

# The moc output that no source includes is compiled in one file per target,
# which for most targets holds nothing: loading the precompiled header cost
# more than the rest of that compile.
function(zen_skip_moc_pch target)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# One precompiled header for every library, benchmark and fuzz harness: it
# holds Qt Core and Gui only, which each of them uses with the same flags, so
# one .gch serves them all.
function(zen_lib_pch)
    set(_src ${CMAKE_BINARY_DIR}/zen_lib_pch.cpp)
    file(CONFIGURE OUTPUT ${_src} CONTENT "// Carries the libraries' shared precompiled header.\n")
    add_library(zen_lib_pch OBJECT ${_src})
    target_link_libraries(zen_lib_pch PUBLIC Qt5::Core Qt5::Gui)
    target_precompile_headers(zen_lib_pch PRIVATE ${ZEN_PCH_HEADERS})
endfunction()

# Test code is compiled for a quick build rather than speed: the libraries it
# drives keep their own optimisation, and line tables are enough for the
# backtraces of a failing test. Its precompiled header is built the same way,
# or the compiler would refuse it.
set(ZEN_TEST_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Og;-g1>)

# A precompiled header shared by all test programs: they link the same Qt
# modules so the one .gch stays valid for each of them. The object library
# also carries the main function every test program shares. ZenTestWaits.h
# makes every QTRY_* deadline a hang guard.
function(zen_test_runner)
    add_library(zen_test_runner OBJECT ${ZEN_TESTS_ROOT}/ZenTestRunner.cpp
                ${ZEN_TESTS_ROOT}/ZenTestRegistry.h ${ZEN_TESTS_ROOT}/ZenTestMain.h)
    if(ZEN_TSAN)
        target_sources(zen_test_runner PRIVATE ${ZEN_TESTS_ROOT}/tsan/QtSyncForTsan.cpp)
        set_source_files_properties(${ZEN_TESTS_ROOT}/tsan/QtSyncForTsan.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        target_link_libraries(zen_test_runner PUBLIC ${CMAKE_DL_LIBS})
    endif()
    target_link_libraries(zen_test_runner PUBLIC ${ZEN_TEST_QT})
    target_include_directories(zen_test_runner PUBLIC ${ZEN_TESTS_ROOT})
    target_compile_options(zen_test_runner PUBLIC ${ZEN_TEST_COMPILE_OPTIONS})
    target_precompile_headers(zen_test_runner PRIVATE ${ZEN_PCH_HEADERS} <QtTest/QtTest> ${ZEN_TESTS_ROOT}/ZenTestWaits.h)
    zen_skip_moc_pch(zen_test_runner)
endfunction()

# The environment of every test: the offscreen platform and, in a sanitized
# build, the sanitizers stopping at the first report.
# Allocation stacks come from the fast unwinder (frame pointers): the slow
# one, which walks through Qt's libraries, makes the suite twenty times
# slower. tests/lsan.supp says how its entries match such stacks. OpenGL
# tests leave leaks alone: the driver Mesa loads is unloaded before the
# check, so what it keeps shows with no module to suppress it by.
set(ZEN_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
# Mesa's software rasteriser starts a thread per processor in every test
# that draws; eight tests drawing small views at once then spend more time
# handing out work than drawing (a quarter more CPU than drawing in place).
# Their compiled shaders are kept in the build tree and shared by every test
# that draws: each test's own cache folder holds nothing between tests.
set(ZEN_GL_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen" "LP_NUM_THREADS=0"
    "MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache")
if(ZEN_SANITIZE)
    list(APPEND ZEN_TEST_ENVIRONMENT
        "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:${ZEN_ASAN_WITH_GUARD}"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
    list(APPEND ZEN_GL_TEST_ENVIRONMENT
        "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:${ZEN_ASAN_WITH_GUARD}"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

# Under ThreadSanitizer a report fails the test (exit code 66) and the run
# goes on, so that one run lists them all; tests/tsan.supp names the Qt and
# system frames whose reports are not ours. The tests of the threads' own
# folders, and the engine's tests among the program's, carry the label
# tsan: `ctest -L tsan` in such a build.
set(ZEN_TSAN_FOLDERS base devices_link remote io triggers scenes)
set(ZEN_TSAN_TESTS app_EngineCycle app_EngineIdleFrame app_GoldenFrames app_CZentrova5ProjectPlayback)
if(ZEN_TSAN)
    list(APPEND ZEN_TEST_ENVIRONMENT
        "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp:exitcode=66:halt_on_error=0:second_deadlock_stack=1:history_size=4")
    set(ZEN_GL_TEST_ENVIRONMENT ${ZEN_TEST_ENVIRONMENT})
endif()

# The heaviest window tests need over five minutes under the sanitizers
# when the machine runs a test on every core.
set(ZEN_TEST_TIMEOUT 300)
if(ZEN_SANITIZE)
    set(ZEN_TEST_TIMEOUT 600)
endif()
# ThreadSanitizer runs the suite several times slower again: a scene test
# that plays sound took over five minutes beside a busy machine's builds.
if(ZEN_TSAN)
    set(ZEN_TEST_TIMEOUT 900)
endif()
# QtTest ends a test function (all its rows) after five minutes of its own:
# on a busy machine a function of many rows that each start a program runs
# longer without hanging. The test's own time-out is the hang guard.
list(APPEND ZEN_TEST_ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${ZEN_TEST_TIMEOUT}000")
list(APPEND ZEN_GL_TEST_ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${ZEN_TEST_TIMEOUT}000")

set(ZEN_TEST_QT Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Xml Qt5::Svg Qt5::Concurrent Qt5::Network Qt5::Test Threads::Threads)

# The programs keep the user's settings, profiles and logs in the XDG
# folders: each test gets folders of its own under the build tree, so that
# no test reads or writes the settings of the user running it, nor those of
# a test running beside it.
function(zen_test_user_folders out test)
    set(_base ${CMAKE_BINARY_DIR}/test-users/${test})
    set(${out} "XDG_CONFIG_HOME=${_base}/config;XDG_DATA_HOME=${_base}/data;XDG_STATE_HOME=${_base}/state;XDG_CACHE_HOME=${_base}/cache" PARENT_SCOPE)
endfunction()

# zen_add_tests(LIBS libs... [GL] [SHARDS Name count...])
# The tests/<folder>/tst_<Name>.cpp files become one program, tst_<folder>,
# and each of them the CTest test <folder>_<Name>, which runs that program
# with <Name> as its first argument. A test named in SHARDS runs as count
# CTest tests <folder>_<Name>_<k>, each with every count-th of its functions
# (the runner's --shard k/count), so that a long test fits the time one
# test may take; one in ROW_SHARDS with every count-th row of its functions
# (--shard-rows), for a test of few functions whose rows stand alone. Data files of the folder are found
# through ZEN_TEST_DATA. Sets ZEN_TEST_PROGRAM in the caller to the program.
# Test files are compiled one by one: each is written as a program of its
# own, with helpers whose names recur from file to file.
function(zen_add_tests)
    cmake_parse_arguments(ARG "GL" "" "LIBS;SHARDS;ROW_SHARDS" ${ARGN})
    file(RELATIVE_PATH _rel ${ZEN_TESTS_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" _prefix "${_rel}")
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    # The folder's own headers are sources too, so that the QObjects of its
    # test rigs are moc'ed once for the program.
    file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(RELATIVE_PATH _data_rel ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data)
    set(_target tst_${_prefix})
    add_executable(${_target} ${_tests} ${_headers})
    target_link_libraries(${_target} PRIVATE zen_test_runner ${ARG_LIBS} ${ZEN_TEST_QT})
    # Relative to the test's working directory, so that the compile line
    # is the same in every clone and ccache hits across folders.
    target_compile_definitions(${_target} PRIVATE
        ZEN_TEST_DATA="${_data_rel}"
        ZEN_TEST_BUILD=".")
    target_precompile_headers(${_target} REUSE_FROM zen_test_runner)
    add_dependencies(${_target} zen_isolation)
    set(_environment ${ZEN_TEST_ENVIRONMENT})
    if(ARG_GL)
        set(_environment ${ZEN_GL_TEST_ENVIRONMENT})
    endif()
    foreach(_t IN LISTS _tests)
        get_filename_component(_base ${_t} NAME_WE)
        string(REGEX REPLACE "^tst_" "" _name ${_base})
        set_source_files_properties(${_t} PROPERTIES COMPILE_DEFINITIONS ZEN_TEST_ID=${_name})
        set(_runs ${_name})
        set(_arguments_${_name} ${_name})
        foreach(_kind SHARDS ROW_SHARDS)
            list(FIND ARG_${_kind} ${_name} _at)
            if(_at GREATER -1)
                set(_option --shard)
                if(_kind STREQUAL ROW_SHARDS)
                    set(_option --shard-rows)
                endif()
                math(EXPR _at "${_at} + 1")
                list(GET ARG_${_kind} ${_at} _count)
                set(_runs)
                foreach(_k RANGE 1 ${_count})
                    list(APPEND _runs ${_name}_${_k})
                    set(_arguments_${_name}_${_k} ${_name} ${_option} ${_k}/${_count})
                endforeach()
            endif()
        endforeach()
        foreach(_run IN LISTS _runs)
            if(ARG_GL)
                add_test(NAME ${_prefix}_${_run}
                         COMMAND ${ZEN_TEST_LAUNCH} ${ZEN_XVFB_RUN} $<TARGET_FILE:${_target}> ${_arguments_${_run}})
            else()
                add_test(NAME ${_prefix}_${_run}
                         COMMAND ${ZEN_TEST_LAUNCH} $<TARGET_FILE:${_target}> ${_arguments_${_run}})
            endif()
            set(_labels ${_prefix})
            if(ZEN_TSAN AND (_prefix IN_LIST ZEN_TSAN_FOLDERS OR ${_prefix}_${_name} IN_LIST ZEN_TSAN_TESTS))
                list(APPEND _labels tsan)
            endif()
            zen_test_user_folders(_folders ${_prefix}_${_run})
            set_tests_properties(${_prefix}_${_run} PROPERTIES
                ENVIRONMENT "${_environment};ZEN_SHM_SUFFIX=${_prefix}_${_run};${_folders}"
                TIMEOUT ${ZEN_TEST_TIMEOUT} LABELS "${_labels}"
                WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
            zen_isolate_test(${_prefix}_${_run})
        endforeach()
    endforeach()
    zen_skip_moc_pch(${_target})
    set(ZEN_TEST_PROGRAM ${_target} PARENT_SCOPE)
endfunction()

# zen_add_benchmarks(LIBS libs...): every bench_<Name>.cpp in the folder.
function(zen_add_benchmarks)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
    foreach(_b IN LISTS _benches)
        get_filename_component(_base ${_b} NAME_WE)
        add_executable(${_base} ${_b})
        target_link_libraries(${_base} PRIVATE ${ARG_LIBS} benchmark::benchmark)
        target_precompile_headers(${_base} REUSE_FROM zen_lib_pch)
        zen_skip_moc_pch(${_base})
        zen_bench_link_options(${_base})
    endforeach()
endfunction()

# The sanitized tree builds the benchmarks to prove they still build, and
# never runs them: their debug information, some 140 MB a program there,
# is left out so that the tree fits a small disk and links sooner.
function(zen_bench_link_options target)
    if(ZEN_SANITIZE)
        target_link_options(${target} PRIVATE -Wl,--strip-debug)
    endif()
endfunction()

# zen_add_sanitizer_test(Name LIBS libs... [LEAKS] [FUNCTIONS functions...]):
# the CTest test <folder>_<Name>_asan runs tests/<folder>/tst_<Name>.cpp once
# more under AddressSanitizer, narrowed to the given test functions, so that
# the cases that once showed a fault only a sanitizer sees keep a name of
# their own. In a sanitized build that is the folder's program itself;
# otherwise the test file is built again as a program of its own with only
# its own code instrumented (the allocator is checked throughout), and LEAKS
# turns leak detection on there.
function(zen_add_sanitizer_test name)
    cmake_parse_arguments(ARG "LEAKS" "" "LIBS;FUNCTIONS" ${ARGN})
    file(RELATIVE_PATH _rel ${ZEN_TESTS_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" _prefix "${_rel}")
    set(_test ${_prefix}_${name}_asan)
    if(ZEN_SANITIZE)
        add_test(NAME ${_test} COMMAND ${ZEN_TEST_LAUNCH} $<TARGET_FILE:tst_${_prefix}> ${name} ${ARG_FUNCTIONS})
        set(_environment ${ZEN_TEST_ENVIRONMENT})
    elseif(NOT ZEN_TSAN AND NOT ZEN_FUZZ)
        set(_target tst_${_test})
        file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
        add_executable(${_target} ${CMAKE_CURRENT_SOURCE_DIR}/tst_${name}.cpp ${_headers}
                       ${ZEN_TESTS_ROOT}/ZenTestRunner.cpp)
        target_link_libraries(${_target} PRIVATE ${ARG_LIBS} ${ZEN_TEST_QT})
        target_include_directories(${_target} PRIVATE ${ZEN_TESTS_ROOT})
        # Built with other flags than the shared precompiled header: one of
        # its own, so that its waits are hang guards as everywhere else.
        target_precompile_headers(${_target} PRIVATE ${ZEN_PCH_HEADERS} <QtTest/QtTest> ${ZEN_TESTS_ROOT}/ZenTestWaits.h)
        file(RELATIVE_PATH _data_rel ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data)
        target_compile_definitions(${_target} PRIVATE
            ZEN_TEST_ID=${name} ZEN_TEST_DATA="${_data_rel}" ZEN_TEST_BUILD=".")
        target_compile_options(${_target} PRIVATE ${ZEN_TEST_COMPILE_OPTIONS}
                               -fsanitize=address -fno-omit-frame-pointer)
        target_link_options(${_target} PRIVATE -fsanitize=address)
        add_dependencies(${_target} zen_isolation)
        add_test(NAME ${_test} COMMAND ${ZEN_TEST_LAUNCH} $<TARGET_FILE:${_target}> ${name} ${ARG_FUNCTIONS})
        if(ARG_LEAKS)
            set(_environment "QT_QPA_PLATFORM=offscreen"
                "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=0:${ZEN_ASAN_WITH_GUARD}"
                "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
        else()
            set(_environment "QT_QPA_PLATFORM=offscreen" "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:${ZEN_ASAN_WITH_GUARD}")
        endif()
    else()
        return()
    endif()
    zen_test_user_folders(_folders ${_test})
    set_tests_properties(${_test} PROPERTIES
        ENVIRONMENT "${_environment};ZEN_SHM_SUFFIX=${_test};${_folders}"
        TIMEOUT ${ZEN_TEST_TIMEOUT} LABELS "${_prefix}"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    zen_isolate_test(${_test})
endfunction()
