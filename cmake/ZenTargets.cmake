# Helpers that keep every folder's CMakeLists short: one library per folder,
# one test program per tests/<folder>/tst_*.cpp, one benchmark per bench_*.cpp.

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
    target_precompile_headers(${name} PRIVATE ${ZEN_PCH_HEADERS})
endfunction()

# A precompiled header shared by all test programs: they link the same Qt
# modules so the one .gch stays valid for each of them.
function(zen_test_pch)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/zen_test_pch.cpp "// Carries the shared precompiled header of the tests.\n")
    add_library(zen_test_pch OBJECT ${CMAKE_CURRENT_BINARY_DIR}/zen_test_pch.cpp)
    target_link_libraries(zen_test_pch PUBLIC ${ZEN_TEST_QT})
    target_precompile_headers(zen_test_pch PRIVATE ${ZEN_PCH_HEADERS} <QtTest/QtTest>)
endfunction()

# Threads come with -pthread, which some libraries' interfaces add (RtMidi):
# every test compiles with it, so the one precompiled header fits them all.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
set(ZEN_TEST_QT Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Xml Qt5::Svg Qt5::Concurrent Qt5::Network Qt5::Test Threads::Threads)

# zen_add_tests(folder LIBS libs... [GL])
# Every tests/<folder>/tst_<Name>.cpp becomes the program and CTest test
# <folder>_<Name>. Data files of the folder are found through ZEN_TEST_DATA.
function(zen_add_tests)
    cmake_parse_arguments(ARG "GL" "" "LIBS" ${ARGN})
    file(RELATIVE_PATH _rel ${ZEN_TESTS_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" _prefix "${_rel}")
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    file(RELATIVE_PATH _data_rel ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data)
    foreach(_t IN LISTS _tests)
        get_filename_component(_base ${_t} NAME_WE)
        string(REGEX REPLACE "^tst_" "" _name ${_base})
        set(_target tst_${_prefix}_${_name})
        add_executable(${_target} ${_t})
        target_link_libraries(${_target} PRIVATE ${ARG_LIBS} ${ZEN_TEST_QT})
        # Relative to the test's working directory, so that the compile line
        # is the same in every clone and ccache hits across folders.
        target_compile_definitions(${_target} PRIVATE
            ZEN_TEST_DATA="${_data_rel}"
            ZEN_TEST_BUILD=".")
        target_precompile_headers(${_target} REUSE_FROM zen_test_pch)
        set(_cmd $<TARGET_FILE:${_target}>)
        if(ARG_GL)
            add_test(NAME ${_prefix}_${_name} COMMAND xvfb-run -a $<TARGET_FILE:${_target}>)
        else()
            add_test(NAME ${_prefix}_${_name} COMMAND ${_cmd})
        endif()
        set_tests_properties(${_prefix}_${_name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZEN_SHM_SUFFIX=${_prefix}_${_name}"
            TIMEOUT 300 LABELS "${_prefix}"
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endforeach()
endfunction()

# zen_add_benchmarks(LIBS libs...): every bench_<Name>.cpp in the folder.
function(zen_add_benchmarks)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench_*.cpp)
    foreach(_b IN LISTS _benches)
        get_filename_component(_base ${_b} NAME_WE)
        add_executable(${_base} ${_b})
        target_link_libraries(${_base} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    endforeach()
endfunction()
