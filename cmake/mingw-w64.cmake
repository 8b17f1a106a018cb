# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads),
# for Qt itself and for this project (scripts/windows). A Qt built for
# Windows is found through VEXA_QT_PREFIX, which is searched like the
# MinGW sysroot: CMAKE_PREFIX_PATH alone does not reach it in a cross build.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXA_QT_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${VEXA_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
