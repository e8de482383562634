# Shared part of the i686 MinGW-w64 toolchain files; the including file sets
# GLYPHRAIN_MINGW_THREADS to "posix" or "win32", the thread model of the compilers it wants.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# Each compiler comes from its own Debian package; name the missing one instead of letting the
# first try_compile fail obscurely.
foreach(tool gcc g++)
  set(program i686-w64-mingw32-${tool}-${GLYPHRAIN_MINGW_THREADS})
  find_program(GLYPHRAIN_MINGW_${tool}_${GLYPHRAIN_MINGW_THREADS} ${program})
  if(NOT GLYPHRAIN_MINGW_${tool}_${GLYPHRAIN_MINGW_THREADS})
    message(FATAL_ERROR "${program} not found: install the Debian package "
                        "${tool}-mingw-w64-i686-${GLYPHRAIN_MINGW_THREADS} (scripts/deps.sh does)")
  endif()
endforeach()
find_program(GLYPHRAIN_MINGW_windres i686-w64-mingw32-windres)
if(NOT GLYPHRAIN_MINGW_windres)
  message(FATAL_ERROR "i686-w64-mingw32-windres not found: install the Debian package "
                      "binutils-mingw-w64-i686 (scripts/deps.sh does)")
endif()

set(CMAKE_C_COMPILER ${GLYPHRAIN_MINGW_gcc_${GLYPHRAIN_MINGW_THREADS}})
set(CMAKE_CXX_COMPILER ${GLYPHRAIN_MINGW_g++_${GLYPHRAIN_MINGW_THREADS}})
set(CMAKE_RC_COMPILER ${GLYPHRAIN_MINGW_windres})
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Statically linked: nothing needs a MinGW DLL at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
