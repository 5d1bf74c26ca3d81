# 32-bit ARM Linux with software floating point (Debian's armel) with
# Debian's cross compiler (g++-arm-linux-gnueabi), which targets ARMv5TE:
# linked statically, the program carries a C library of that target too and
# runs on every 32-bit ARM from ARMv6 (the Raspberry Pi Zero and Pi 1) on,
# whatever floating point the system uses.  Run under qemu-user as the Pi
# Zero's ARM1176, the least of them.  char is unsigned here.
set(folvane_triplet arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
