# Installation and the Debian package: both programs, the menu entry and the
# icons. On Windows, the program folder (cmake/windows.cmake). Included last from the top-level CMakeLists.txt, once every target
# exists.

add_subdirectory(data)
if(WIN32)
    # A folder to zip or to install; scripts/windows packs both.
    vexa_windows_install()
    return()
endif()

include(GNUInstallDirs)
install(TARGETS vexa-eth vexa-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# No library of ours is installed, so the programs need no run path of their own.
set_target_properties(vexa-eth vexa-sim PROPERTIES INSTALL_RPATH "")

set(CPACK_PACKAGE_NAME vexa-eth)
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_CONTACT "VexaEth maintainers <vexa-eth@maintainers.invalid>")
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

include(CPack)
