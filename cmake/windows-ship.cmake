# glyphrain.scr as it ships, built alone with the win32 thread-model compilers
# (cmake/mingw.cmake with GLYPHRAIN_MINGW_THREADS=win32). Only what the saver calls goes in: no
# exception or RTTI support, unreferenced functions dropped, no symbols; no unwind tables on
# i686, where nothing needs them (on x86_64 they are part of the calling convention: Windows
# walks the stack with them).
#
# -fdata-sections is left out on purpose: this GCC then places zero-initialised globals in
# .data$ sections, which writes the 1.6 MB of cell and mask arrays into the file.
set(GLYPHRAIN_SHIP_COMPILE_OPTIONS -ffunction-sections -fno-exceptions -fno-rtti)
if(GLYPHRAIN_WINDOWS_ARCH STREQUAL "i686")
  list(APPEND GLYPHRAIN_SHIP_COMPILE_OPTIONS -fno-asynchronous-unwind-tables)
endif()
foreach(target glyphrain_core glyphrain_win32)
  target_compile_options(${target} PRIVATE ${GLYPHRAIN_SHIP_COMPILE_OPTIONS})
endforeach()

add_executable(glyphrain WIN32 platform/win32/win32_main.cpp resources/glyphrain.rc)
set_target_properties(glyphrain PROPERTIES SUFFIX ".scr")
if(GLYPHRAIN_SHIP_OUTPUT_DIR)
  set_target_properties(glyphrain PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${GLYPHRAIN_SHIP_OUTPUT_DIR})
endif()
target_compile_options(glyphrain PRIVATE ${GLYPHRAIN_SHIP_COMPILE_OPTIONS})
# No time stamp in the file's header (the checksum over it is then the same every build either),
# and no folder of the build in what the compilers write: builds of one commit are one file.
target_link_options(glyphrain PRIVATE -Wl,--gc-sections -s -Wl,--no-insert-timestamp)
set(GLYPHRAIN_PREFIX_MAPS -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
foreach(target glyphrain_core glyphrain_win32 glyphrain)
  target_compile_options(${target} PRIVATE ${GLYPHRAIN_PREFIX_MAPS})
endforeach()
target_link_libraries(glyphrain PRIVATE glyphrain_win32 glyphrain_core ${GLYPHRAIN_WIN32_LIBS})
