# 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu),
# linked statically and run under qemu-user.  char is unsigned here.
set(folvane_triplet aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
