# Cross-build for 32-bit Windows with the i686 MinGW-w64 compilers of the win32 thread model:
# their runtime calls only what Windows 95 and NT 4.0 already export, where the posix model's
# winpthreads imports calls of XP and Vista. Used for what ships, glyphrain.scr.
set(GLYPHRAIN_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
