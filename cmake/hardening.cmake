# Builds that look for faults rather than builds to ship; both need clang.
option(VEXA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VEXA_FUZZ "Also build the libFuzzer targets of fuzz/ (with the sanitizers)" OFF)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Qt Test's QTEST_MAIN passes nothing to a variadic macro, which clang's
    # -Wpedantic reports in every test.
    add_compile_options(-Wno-gnu-zero-variadic-macro-arguments)
endif()

if(VEXA_SANITIZE OR VEXA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VEXA_SANITIZE and VEXA_FUZZ need clang, e.g. -DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    # Undefined behaviour stops the program like a memory fault does, so a
    # test cannot pass over it with a message on stderr.
    set(vexa_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_compile_options(${vexa_sanitizers})
    add_link_options(${vexa_sanitizers})
endif()

if(VEXA_FUZZ)
    # Coverage for every library the fuzz targets link; the libFuzzer main
    # itself is linked into fuzz/ only.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The builds that ship get what Debian's packages get by default
# (dpkg-buildflags with hardening=+all): stack protection, checked string
# functions where optimised, and a read-only relocation table bound at start.
# The sanitizers check more, and fortified functions only hide faults from them.
# A distribution's build passes its own flags and turns this off (debian/rules
# does), so that its options, such as noopt or hardening=-fortify, hold.
option(VEXA_HARDENING "Add the project's own hardening flags (Linux)" ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND VEXA_HARDENING AND NOT VEXA_SANITIZE AND NOT VEXA_FUZZ)
    add_compile_options(-fstack-protector-strong
                        "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Reproducible: every build, Linux or Windows, maps its source and build
# paths out of what it compiles (debug information, __FILE__), so the same
# tree gives the same bytes wherever it lies. The build path comes last, as
# the last matching map wins and the build tree may lie in the source tree.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
