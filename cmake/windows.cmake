# What only the Windows build has: the version resources and icon of the
# executables, Wine as the emulator when cross-compiling, and the folder
# that the zip and the installer ship (scripts/windows). Included from the
# top-level CMakeLists.txt before any target.

enable_language(RC)

if(CMAKE_CROSSCOMPILING)
    find_program(VEXA_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
    # Where Qt's DLLs and the MinGW runtime are, for Wine's WINEPATH.
    get_filename_component(qt_bin_dir "${Qt6_DIR}/../../../bin" ABSOLUTE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                    OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                    OUTPUT_VARIABLE libwinpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(gcc_runtime_dir "${libstdcxx}" DIRECTORY)
    get_filename_component(pthread_runtime_dir "${libwinpthread}" DIRECTORY)
    set(VEXA_WINE_PATH "Z:${qt_bin_dir};Z:${gcc_runtime_dir};Z:${pthread_runtime_dir}")
    string(REPLACE "/" "\\" VEXA_WINE_PATH "${VEXA_WINE_PATH}")
    set(VEXA_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
    set(VEXA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
                   @ONLY)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

# A VERSIONINFO resource, and the icon if one is given: Explorer shows them
# in a file's properties, the taskbar and the Start menu show the icon.
function(vexa_windows_resources target description)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "ICON" "")
    set(VEXA_RC_NAME ${target})
    set(VEXA_RC_DESCRIPTION "${description}")
    set(VEXA_RC_ICON "")
    if(arg_ICON)
        set(VEXA_RC_ICON "1 ICON \"${arg_ICON}\"")
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    if(arg_ICON)
        set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${arg_ICON})
    endif()
endfunction()

# The program folder, as the zip and the installer ship it: both programs,
# the Qt DLLs and plugins they load, the MinGW runtime and the licence
# texts. Qt finds its plugins beside the executable. Called from
# cmake/packaging.cmake.
function(vexa_windows_install)
    install(TARGETS vexa-eth vexa-sim RUNTIME DESTINATION .)
    install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
                  $<TARGET_FILE:Qt6::Network>
            DESTINATION .)
    install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${path}")
            message(FATAL_ERROR "The MinGW runtime ${dll} was not found")
        endif()
        install(FILES ${path} DESTINATION .)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

    # A Qt built by scripts/windows keeps its licence texts and configure
    # flags beside it; the note says where its source is.
    if(VEXA_QT_BUILD)
        file(STRINGS ${VEXA_QT_BUILD}/flags qt_build)
        list(POP_FRONT qt_build VEXA_QT_SOURCE_PACKAGE)
        list(JOIN qt_build "\n    " VEXA_QT_FLAGS)
        set(VEXA_QT_VERSION ${Qt6_VERSION})
        configure_file(${PROJECT_SOURCE_DIR}/cmake/qt-source.txt.in
                       ${CMAKE_BINARY_DIR}/qt-source.txt @ONLY)
        install(DIRECTORY ${VEXA_QT_BUILD}/licences/ DESTINATION licences/Qt)
        install(FILES ${CMAKE_BINARY_DIR}/qt-source.txt DESTINATION licences/Qt
                RENAME SOURCE.txt)
    endif()
endfunction()
