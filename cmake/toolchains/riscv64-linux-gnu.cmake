# 64-bit RISC-V Linux with Debian's cross compiler (g++-riscv64-linux-gnu),
# linked statically and run under qemu-user.  char is unsigned here.
set(folvane_triplet riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
