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

# A VERSIONINFO resource, the application manifest
# (packaging/windows/windows.manifest.in) and the icon if one is given:
# Explorer shows the version in a file's properties, the taskbar and the
# Start menu show the icon. CMake embeds a .manifest source only for MSVC,
# so windres takes it from the .rc file.
function(vexa_windows_resources target description)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "ICON" "")
    set(VEXA_RC_NAME ${target})
    set(VEXA_RC_DESCRIPTION "${description}")
    set(VEXA_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/windows.manifest.in ${VEXA_RC_MANIFEST}
                   @ONLY)
    set(VEXA_RC_ICON "")
    set(depends ${VEXA_RC_MANIFEST})
    if(arg_ICON)
        # The name Qt's window class loads (qwindowscontext.cpp); with any
        # other, windows without an icon of their own (the message boxes
        # of --help and --version) get Windows' generic one.
        set(VEXA_RC_ICON "IDI_ICON1 ICON \"${arg_ICON}\"")
        list(APPEND depends ${arg_ICON})
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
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
        get_filename_component(runtime_${dll} "${path}" REALPATH)
    endforeach()

    # The texts a Windows user opens, with Windows' line ends.
    set(texts ${CMAKE_BINARY_DIR}/texts)
    vexa_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${texts}/LICENSE.txt)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${texts}/README.txt
                   @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${texts}/LICENSE.txt ${texts}/README.txt DESTINATION .)
    vexa_mingw_licences(${texts}/mingw "${runtime_libstdc++-6.dll}" "${runtime_libwinpthread-1.dll}")
    install(DIRECTORY ${texts}/mingw/ DESTINATION licences/MinGW)

    # A Qt built by scripts/windows keeps its licence texts and configure
    # flags beside it; the note says where its source is.
    if(VEXA_QT_BUILD)
        file(STRINGS ${VEXA_QT_BUILD}/flags qt_build)
        list(POP_FRONT qt_build VEXA_QT_SOURCE_PACKAGE)
        list(JOIN qt_build "\n    " VEXA_QT_FLAGS)
        set(VEXA_QT_VERSION ${Qt6_VERSION})
        # How the flags name the folders (scripts/windows).
        set(VEXA_QT_SOURCE_MARK "@source@")
        set(VEXA_QT_BUILD_MARK "@build@")
        configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/qt-source.txt.in
                       ${CMAKE_BINARY_DIR}/qt-source.txt @ONLY NEWLINE_STYLE CRLF)
        install(DIRECTORY ${VEXA_QT_BUILD}/licences/ DESTINATION licences/Qt)
        install(FILES ${CMAKE_BINARY_DIR}/qt-source.txt DESTINATION licences/Qt
                RENAME SOURCE.txt)
    endif()
endfunction()

# The licence notices of the MinGW runtime DLLs (libstdc++ and libgcc_s
# come from one Debian package, libwinpthread from another) into the folder
# out, with the packages' versions and sources as this machine has them.
function(vexa_mingw_licences out gcc_runtime winpthread)
    foreach(library gcc_runtime winpthread)
        execute_process(COMMAND dpkg-query --search ${${library}}
                        OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX REPLACE ":.*" "" package "${owner}")
        execute_process(COMMAND dpkg-query --show
                                "--showformat=${package} \${Version}|\${source:Package}=\${source:Version}|\${Built-Using}"
                                ${package}
                        OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "|" ";" fields "${fields}")
        list(GET fields 0 binary)
        list(GET fields 1 source)
        list(GET fields 2 built_using)
        set(description "${binary} (source package ${source})")
        list(APPEND sources ${source})
        # gcc-mingw-w64 builds from the source of Debian's GCC itself.
        if(built_using MATCHES "^([^ ]+) \\(= ([^)]+)\\)$")
            string(APPEND description ", built from ${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
            list(APPEND sources ${CMAKE_MATCH_1}=${CMAKE_MATCH_2})
        endif()
        string(TOUPPER ${library} name)
        set(VEXA_${name} "${description}")
        string(REGEX REPLACE "=.*" "" source_name "${source}")
        vexa_windows_text(/usr/share/doc/${package}/copyright
                          ${out}/debian-copyright-${source_name}.txt)
    endforeach()
    list(JOIN sources " " VEXA_MINGW_SOURCES)
    set(notes ${PROJECT_SOURCE_DIR}/packaging/windows/mingw)
    configure_file(${notes}/README.txt.in ${out}/README.txt @ONLY NEWLINE_STYLE CRLF)
    vexa_windows_text(${notes}/winpthreads.txt ${out}/winpthreads.txt)
    vexa_windows_text(${notes}/GCC-exception-3.1.txt ${out}/GCC-exception-3.1.txt)
    vexa_windows_text(/usr/share/common-licenses/GPL-3 ${out}/GPL-3.0.txt)
endfunction()

# A copy of the text file in, as out, with Windows' line ends and nothing
# else changed (configure_file would also replace what looks like a
# variable).
function(vexa_windows_text in out)
    file(READ ${in} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${out} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in})
endfunction()
