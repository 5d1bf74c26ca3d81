# 32-bit x86 Linux with Debian's cross compiler (g++-i686-linux-gnu), linked
# statically so that the programs run on an x86-64 machine as they are.
set(folvane_triplet i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
