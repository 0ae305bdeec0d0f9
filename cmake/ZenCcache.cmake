# ccache with settings that make the cache shareable between clones in other
# folders (CCACHE_BASEDIR) and usable together with precompiled headers.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT ZEN_NO_CCACHE)
    set(_zen_ccache_env
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_NOHASHDIR=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,file_stat_matches
        CCACHE_COMPILERCHECK=content)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_zen_ccache_env} ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
    message(STATUS "Using ccache: ${CCACHE_PROGRAM}")
endif()
