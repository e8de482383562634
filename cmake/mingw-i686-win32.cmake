# Cross-build for 32-bit Windows with the i686 MinGW-w64 compilers of the win32 thread model:
# their runtime calls only what Windows 98 and NT 4.0 already export, where the posix model's
# winpthreads imports calls of XP and Vista. Used for what ships, glyphrain.scr
# (tests/release/imports.txt lists every import).
set(GLYPHRAIN_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
