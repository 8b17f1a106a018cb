# Installation and the Debian package: both programs, the menu entry, the
# icons and the AppStream metadata, and on Linux the manual pages, the
# changelog and the copyright file. Included last from the top-level
# CMakeLists.txt, once every target exists. On Windows, the program folder
# (cmake/windows.cmake) instead.

if(WIN32)
    # The icon tool is built with the data; no menu entry or manual page.
    add_subdirectory(data)
    # A folder to zip or to install; scripts/windows packs both.
    vexa_windows_install()
    return()
endif()

include(GNUInstallDirs)
install(TARGETS vexa-eth vexa-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# No library of ours is installed, so the programs need no run path of their own.
set_target_properties(vexa-eth vexa-sim PROPERTIES INSTALL_RPATH "")
# A stripped install (the package's) also drops the compilers' .comment
# notes, as Debian's own tools do.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_OBJCOPY)
    foreach(program vexa-eth vexa-sim)
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                                COMMAND_ERROR_IS_FATAL ANY)
            endif()")
    endforeach()
endif()
add_subdirectory(data)

set(CPACK_PACKAGE_NAME vexa-eth)
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_CONTACT "The VexaEth developers <vexaeth@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
"VexaEth connects to the VEXA-ETH network interface of a voltage, current
and power meter, sends it SCPI-style command lines, shows its replies, runs
a measurement sequence and receives its service requests. The simulator
vexa-sim is included, for trying the program without an instrument.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries come from the binaries; what they load at run time does not:
# Qt's platform plugins, and the font the window is laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# The window runs natively under a Wayland compositor with Qt's plugin for it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

include(CPack)
