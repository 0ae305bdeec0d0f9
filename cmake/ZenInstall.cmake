# `cmake --install` to a prefix: the staged tree as it runs from the build
# (the program folders side by side with the shared resources and the
# profile library, which the programs find relative to their own folder)
# under lib/zentrova, commands in bin, and the desktop entries and icons.
# The installed tree is only read: settings, the user's profiles, logs and
# crash dumps go to the user's XDG folders.
include(GNUInstallDirs)
set(_tree ${CMAKE_INSTALL_LIBDIR}/zentrova)

# The translation library is the one shared library of our own: the programs
# and modules find it in the tree's lib folder (the modules through the
# program that loads them).
install(TARGETS vexword LIBRARY DESTINATION ${_tree}/lib)
# The staged programs carry the same RUNPATH (the library is staged in
# stage/lib), never one into the build tree: a copied stage runs.
set_target_properties(Zentrova5 Korvo2 PROPERTIES INSTALL_RPATH "$ORIGIN/../lib" BUILD_WITH_INSTALL_RPATH ON)

install(TARGETS Zentrova5 RUNTIME DESTINATION ${_tree}/Zentrova5)
foreach(_module zenaudio zenvideo)
    if(TARGET ${_module})
        install(TARGETS ${_module} LIBRARY DESTINATION ${_tree}/Zentrova5)
    endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/_global.ini DESTINATION ${_tree}/Zentrova5)
install(TARGETS Korvo2 RUNTIME DESTINATION ${_tree}/Korvo2)
install(DIRECTORY ${ZEN_STAGE_DIR}/common DESTINATION ${_tree})
install(DIRECTORY ${ZEN_STAGE_DIR}/Tessary/Generic ${ZEN_STAGE_DIR}/Tessary/icon DESTINATION ${_tree}/Tessary)

foreach(_pair "zentrova5=Zentrova5/Zentrova5" "korvo2=Korvo2/Korvo2")
    string(REPLACE "=" ";" _pair ${_pair})
    list(GET _pair 0 _command)
    list(GET _pair 1 _program)
    install(CODE "
        set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(MAKE_DIRECTORY \"\${_bin}\")
        file(RELATIVE_PATH _target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
             \"\${CMAKE_INSTALL_PREFIX}/${_tree}/${_program}\")
        file(REMOVE \"\${_bin}/${_command}\")
        execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink \"\${_target}\" \"\${_bin}/${_command}\")
        message(STATUS \"Installing: \${_bin}/${_command} -> \${_target}\")")
    install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${_command}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${_command}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()
