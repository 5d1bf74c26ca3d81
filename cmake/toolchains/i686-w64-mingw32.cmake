# 32-bit Windows with Debian's mingw-w64 cross compiler
# (g++-mingw-w64-i686-posix), run under wine, whose 32-bit half is Debian's
# wine32 (of the i386 architecture).
set(folvane_triplet i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
