# What every Linux cross build here shares: Debian's cross compiler for the
# triplet that the including toolchain file names in folvane_triplet, static
# programs (which run under qemu-user, or as they are where the machine runs
# them), and the triplet's own libraries and headers only.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${folvane_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${folvane_triplet}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${folvane_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
