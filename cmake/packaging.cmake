# Installation: both programs; data/ installs the menu entry, the icons, the
# AppStream metadata and the manual pages. debian/ packs them for Debian.
# Included last from the top-level CMakeLists.txt, once every target exists.
# On Windows, the program folder (cmake/windows.cmake) instead.

if(WIN32)
    # A folder to zip or to install; scripts/windows packs both.
    vexa_windows_install()
    return()
endif()

include(GNUInstallDirs)
install(TARGETS vexa-eth vexa-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# No library of ours is installed, so the programs need no run path of their own.
set_target_properties(vexa-eth vexa-sim PROPERTIES INSTALL_RPATH "")
