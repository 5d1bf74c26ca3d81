# 64-bit big-endian IBM Z Linux with Debian's cross compiler
# (g++-s390x-linux-gnu), linked statically and run under qemu-user.
set(folvane_triplet s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
