# Warnings, hardening and sanitizers for every target of this project, and
# for nothing else: folvane_options is linked by each of them.
add_library(folvane_options INTERFACE)
target_compile_options(folvane_options INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    $<$<BOOL:${FOLVANE_WERROR}>:-Werror>)
# g++ notes that a 16-byte vector passed by value would be passed another way
# by a compiler with SSE than without (32-bit x86).  The fast path's vectors
# pass only between inline functions of one program, never across a
# library's interface, so the note says nothing here.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(folvane_options INTERFACE -Wno-psabi)
endif()

# The hardening that Debian's packages are built with (dpkg-buildflags with
# hardening=+all), wherever programs are ELF; it costs nothing measurable
# (doc/speed.md).  Fortify needs optimisation, and the sanitizers check
# memory better without it.
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    target_compile_options(folvane_options INTERFACE -fstack-protector-strong)
    if(NOT FOLVANE_SANITIZE)
        target_compile_options(folvane_options INTERFACE
            $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    endif()
    target_link_options(folvane_options INTERFACE LINKER:-z,relro LINKER:-z,now)
    # Only the libraries that a program calls are loaded when it starts.
    # Debian's g++ links so already; clang++ names libstdc++, libm and
    # libgcc_s for every C++ program, whether it calls them or not.
    target_link_options(folvane_options INTERFACE LINKER:--as-needed)
endif()

if(FOLVANE_SANITIZE)
    target_compile_options(folvane_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(folvane_options INTERFACE -fsanitize=address,undefined)
endif()
if(FOLVANE_FUZZ)
    # Coverage for libFuzzer in every object of the project, not only the target's.
    target_compile_options(folvane_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
