# Cross-build for Windows with Debian's MinGW-w64 compilers, for the architecture and thread model
# in the cache (the presets set them):
#   GLYPHRAIN_WINDOWS_ARCH  i686 (the 32-bit saver, loading on Windows 98 and NT 4.0) or x86_64
#   GLYPHRAIN_MINGW_THREADS posix (what GoogleTest needs: std::mutex, which the win32 model of
#                           GCC 12 lacks) or win32 (what ships: its runtime imports only what the
#                           oldest Windows of each architecture exports; the posix model's
#                           winpthreads imports calls of XP and Vista)
set(GLYPHRAIN_WINDOWS_ARCH i686 CACHE STRING "Windows architecture: i686 or x86_64")
set(GLYPHRAIN_MINGW_THREADS posix CACHE STRING "MinGW-w64 thread model: posix or win32")
# CMake's test projects load this file again; they need the same two choices.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLYPHRAIN_WINDOWS_ARCH GLYPHRAIN_MINGW_THREADS)

if(GLYPHRAIN_WINDOWS_ARCH STREQUAL "i686")
  set(package_arch i686)
elseif(GLYPHRAIN_WINDOWS_ARCH STREQUAL "x86_64")
  set(package_arch x86-64)
else()
  message(FATAL_ERROR "GLYPHRAIN_WINDOWS_ARCH is '${GLYPHRAIN_WINDOWS_ARCH}': want i686 or x86_64")
endif()
if(NOT GLYPHRAIN_MINGW_THREADS MATCHES "^(posix|win32)$")
  message(FATAL_ERROR "GLYPHRAIN_MINGW_THREADS is '${GLYPHRAIN_MINGW_THREADS}': want posix or win32")
endif()
set(triplet ${GLYPHRAIN_WINDOWS_ARCH}-w64-mingw32)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${GLYPHRAIN_WINDOWS_ARCH})

# Each compiler comes from its own Debian package; name the missing one instead of letting the
# first try_compile fail obscurely.
foreach(tool gcc g++)
  set(program ${triplet}-${tool}-${GLYPHRAIN_MINGW_THREADS})
  find_program(GLYPHRAIN_MINGW_${tool}_${GLYPHRAIN_MINGW_THREADS} ${program})
  if(NOT GLYPHRAIN_MINGW_${tool}_${GLYPHRAIN_MINGW_THREADS})
    message(FATAL_ERROR "${program} not found: install the Debian package "
                        "${tool}-mingw-w64-${package_arch}-${GLYPHRAIN_MINGW_THREADS} "
                        "(scripts/deps.sh does)")
  endif()
endforeach()
find_program(GLYPHRAIN_MINGW_windres ${triplet}-windres)
if(NOT GLYPHRAIN_MINGW_windres)
  message(FATAL_ERROR "${triplet}-windres not found: install the Debian package "
                      "binutils-mingw-w64-${package_arch} (scripts/deps.sh does)")
endif()

set(CMAKE_C_COMPILER ${GLYPHRAIN_MINGW_gcc_${GLYPHRAIN_MINGW_THREADS}})
set(CMAKE_CXX_COMPILER ${GLYPHRAIN_MINGW_g++_${GLYPHRAIN_MINGW_THREADS}})
set(CMAKE_RC_COMPILER ${GLYPHRAIN_MINGW_windres})
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Statically linked: nothing needs a MinGW DLL at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
