# What both Windows cross builds here share: Debian's mingw-w64 cross
# compiler for the triplet that the including toolchain file names in
# folvane_triplet, in its posix-threads variant, which GoogleTest needs;
# programs linked statically, so that they need no DLL beside them, and run
# under wine; the triplet's own libraries and headers only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${folvane_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${folvane_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${folvane_triplet}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

set(CMAKE_FIND_ROOT_PATH /usr/${folvane_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
