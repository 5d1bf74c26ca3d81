# What every Linux cross build here shares: Debian's cross compiler for the
# triplet that the including toolchain file names in folvane_triplet, static
# programs (which run under qemu-user, or as they are where the machine runs
# them), and the triplet's own libraries and headers only.  A program linked
# dynamically (for the packages) finds its loader and C library, those of
# Debian's cross libc6 package, where qemu-user is told to look.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${folvane_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${folvane_triplet}-g++)
# Static unless told otherwise (-DFOLVANE_STATIC=OFF, for the packages).
set(FOLVANE_STATIC ON CACHE BOOL "Link the programs statically: static PIE where the toolchain can")
if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L /usr/${folvane_triplet})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${folvane_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
