# Windows build: glyphrain.scr, the Windows tests and the end-to-end tests, all run under Wine.
#
# What ships is built apart (in build/win32/ship, writing build/win32/glyphrain.scr) by the
# win32 thread-model compilers (GLYPHRAIN_SHIP_ONLY); this build, with the posix compilers
# GoogleTest needs, builds the tests and runs every end-to-end test against that shipped file.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
option(GLYPHRAIN_SHIP_ONLY "Build only glyphrain.scr, as it ships" OFF)
# windres reports no dependencies: name the files the resource script carries.
set_source_files_properties(resources/glyphrain.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphrain.manifest;${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphsheet.bmp;${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphrain.ico;${CMAKE_CURRENT_SOURCE_DIR}/resources/invisible.cur;${CMAKE_CURRENT_SOURCE_DIR}/resources/resource.h")

add_library(glyphrain_win32 OBJECT
  platform/win32/win32_dialog.cpp
  platform/win32/win32_frame.cpp
  platform/win32/win32_memory.cpp
  platform/win32/win32_preview.cpp
  platform/win32/win32_registry.cpp
  platform/win32/win32_sheet.cpp
  platform/win32/win32_system.cpp
  platform/win32/win32_text_canvas.cpp
  platform/win32/win32_window.cpp
)
target_link_libraries(glyphrain_win32 PUBLIC glyphrain_core)
set(GLYPHRAIN_WIN32_LIBS user32 gdi32 advapi32 comctl32)

if(GLYPHRAIN_SHIP_ONLY)
  include(cmake/win32-ship.cmake)
  return()
endif()
include(cmake/win32-release.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run --home ${CMAKE_BINARY_DIR}/wine)

# GoogleTest built with the cross compilers.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Windows tests: what only the real platform shows. They carry the saver's own resources.
add_executable(glyphrain_win32_tests
  tests/win32/win32_dialog_test.cpp
  tests/win32/win32_frame_test.cpp
  tests/win32/win32_registry_test.cpp
  tests/win32/win32_sheet_test.cpp
  tests/win32/win32_system_test.cpp
  tests/win32/win32_text_canvas_test.cpp
  resources/glyphrain.rc
)
target_link_libraries(glyphrain_win32_tests PRIVATE glyphrain_win32 glyphrain_core
                      GTest::gtest_main ${GLYPHRAIN_WIN32_LIBS})
# Not entries of their own: Win32RegistryNewProcess, the second half of a round trip that its
# test starts in a process of its own, and Win32RegistryDoubleByte, run below in its locale.
gtest_discover_tests(glyphrain_win32_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 180
                     TEST_FILTER "-Win32RegistryNewProcess.*:Win32RegistryDoubleByte.*"
                     PROPERTIES RESOURCE_LOCK wine_display)

# The tests of a double-byte ANSI code page run in a Japanese locale of the build's own: Wine
# takes its code page from the locale it starts in (932 here).
find_program(LOCALEDEF localedef REQUIRED)
set(GLYPHRAIN_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
add_custom_command(
  OUTPUT ${GLYPHRAIN_LOCALE_DIR}/ja_JP.UTF-8/LC_CTYPE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GLYPHRAIN_LOCALE_DIR}
  COMMAND ${LOCALEDEF} -i ja_JP -f UTF-8 ${GLYPHRAIN_LOCALE_DIR}/ja_JP.UTF-8
  COMMENT "Building the ja_JP.UTF-8 locale for the double-byte code page tests")
add_custom_target(glyphrain_test_locale DEPENDS ${GLYPHRAIN_LOCALE_DIR}/ja_JP.UTF-8/LC_CTYPE)
add_dependencies(glyphrain_win32_tests glyphrain_test_locale)
add_test(NAME Win32RegistryDoubleByte.LoadCutsOnAWholeCharacter
         COMMAND glyphrain_win32_tests --gtest_filter=Win32RegistryDoubleByte.*)
set_tests_properties(Win32RegistryDoubleByte.LoadCutsOnAWholeCharacter PROPERTIES
  ENVIRONMENT "GLYPHRAIN_WINE_LOCALE=ja_JP.UTF-8;LOCPATH=${GLYPHRAIN_LOCALE_DIR}"
  RESOURCE_LOCK wine_display)

# End-to-end: the real glyphrain.scr started as the system starts it (dpi: at 144 dots per inch,
# in a prefix and display of its own).
foreach(suite startup settings saver dialog message dpi)
  glyphrain_python_test(e2e_${suite} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e
    MODULES test_${suite}
    ENVIRONMENT GLYPHRAIN_SCR=${GLYPHRAIN_SHIPPED_SCR}
                GLYPHRAIN_WINE_RUN=${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run
                GLYPHRAIN_WINE_HOME=${CMAKE_BINARY_DIR}/wine
    PROPERTIES RESOURCE_LOCK wine_display TIMEOUT 600)
endforeach()

# A program that holds a window of the saver's class and title, for the single-instance tests.
add_executable(holder_window tests/e2e/holder_window.cpp)
add_dependencies(glyphrain_win32_tests holder_window)

# A program that prints the rasterizer's mask of a text, for comparing with the saver's screen.
add_executable(message_mask tests/e2e/message_mask.cpp)
target_link_libraries(message_mask PRIVATE glyphrain_win32 glyphrain_core ${GLYPHRAIN_WIN32_LIBS})
add_dependencies(glyphrain_win32_tests message_mask)
