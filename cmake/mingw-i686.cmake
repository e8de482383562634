# Cross-build for 32-bit Windows with the i686 MinGW-w64 compilers of the posix thread model:
# GoogleTest needs std::mutex, which the win32 thread model of GCC 12 lacks. The shipped
# glyphrain.scr is built apart with cmake/mingw-i686-win32.cmake (see cmake/win32.cmake).
set(GLYPHRAIN_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
