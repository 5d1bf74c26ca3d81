# 32-bit ARM Linux with hardware floating point (Debian's armhf) with Debian's
# cross compiler (g++-arm-linux-gnueabihf), linked statically and run under
# qemu-user.  char is unsigned here.
set(folvane_triplet arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
