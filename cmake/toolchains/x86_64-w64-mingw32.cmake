# 64-bit Windows with Debian's mingw-w64 cross compiler
# (g++-mingw-w64-x86-64-posix), run under wine.
set(folvane_triplet x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
