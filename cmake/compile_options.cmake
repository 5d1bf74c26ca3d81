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

# A program that needs no shared library, for the Linux archives that run on
# any distribution: a static PIE, which keeps the random load address, where
# the C library has the start-up file for it (rcrt1.o); plain static, and a
# note, where it has not (Debian's armhf, armel and riscv64 cross glibc).
option(FOLVANE_STATIC "Link the programs statically: static PIE where the toolchain can" OFF)
if(FOLVANE_STATIC AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    include(CheckLinkerFlag)
    check_linker_flag(CXX -static-pie FOLVANE_HAS_STATIC_PIE)
    if(FOLVANE_HAS_STATIC_PIE)
        # In place of -pie, which after -static-pie would make a dynamic PIE.
        foreach(language C CXX)
            set(CMAKE_${language}_LINK_OPTIONS_PIE -fPIE -static-pie)
        endforeach()
    else()
        target_link_options(folvane_options INTERFACE -static)
        message(STATUS "folvane: no static PIE with this toolchain; the program is static, "
                       "at a fixed address")
    endif()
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
