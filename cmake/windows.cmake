# Windows build, for the architecture of the toolchain (cmake/mingw.cmake): glyphrain.scr, the
# Windows tests and the end-to-end tests, run under Wine, and the checks of the shipped files.
#
# What ships is built apart (in build/<preset>/ship, writing build/<preset>/glyphrain.scr) by the
# win32 thread-model compilers (GLYPHRAIN_SHIP_ONLY); this build, with the posix compilers
# GoogleTest needs, builds the tests and runs every end-to-end test against that shipped file.
#
# Test labels: "static" for the checks of the shipped files, which run on any machine, "wine"
# for what runs under Wine. What needs 32-bit code (the 32-bit build's Wine tests, the installer)
# is registered only where the kernel runs it: GLYPHRAIN_RUNS_32_BIT, asked of the machine by
# scripts/runs-32-bit-code when the cache does not say.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
option(GLYPHRAIN_SHIP_ONLY "Build only glyphrain.scr, as it ships" OFF)

if(GLYPHRAIN_WINDOWS_ARCH STREQUAL "x86_64")
  set(GLYPHRAIN_WINE_ARCH win64)
  set(GLYPHRAIN_MANIFEST_ARCH amd64)
else()
  set(GLYPHRAIN_WINE_ARCH win32)
  set(GLYPHRAIN_MANIFEST_ARCH x86)
endif()
# The manifest names the build's own architecture: a 64-bit program whose manifest asks for the
# x86 assemblies does not start on Windows (a side-by-side error).
set(GLYPHRAIN_GENERATED ${CMAKE_BINARY_DIR}/generated)
configure_file(resources/glyphrain.manifest.in ${GLYPHRAIN_GENERATED}/glyphrain.manifest @ONLY)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${GLYPHRAIN_GENERATED}")
# Dialog 101 and string 1 in English and in each catalogue's language, each tagged with its
# language, so that Windows picks the user's.
find_program(MSGFMT msgfmt REQUIRED)
file(GLOB GLYPHRAIN_CATALOGUES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/po/*.po)
set(GLYPHRAIN_DIALOG_RC ${GLYPHRAIN_GENERATED}/config_dialog.rc)
add_custom_command(
  OUTPUT ${GLYPHRAIN_DIALOG_RC}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/dialog_resources.py
          --msgfmt ${MSGFMT} ${CMAKE_CURRENT_SOURCE_DIR}/resources/config_dialog.rc.in
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/resource.h ${CMAKE_CURRENT_SOURCE_DIR}/po
          ${GLYPHRAIN_DIALOG_RC}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/dialog_resources.py
          ${CMAKE_CURRENT_SOURCE_DIR}/tools/dialog_template.py
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/config_dialog.rc.in
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/resource.h ${GLYPHRAIN_CATALOGUES}
          ${CMAKE_CURRENT_SOURCE_DIR}/po/LINGUAS
  COMMENT "Writing dialog 101 and string 1 in every language"
  VERBATIM)
# windres reports no dependencies: name the files the resource script carries.
set_source_files_properties(resources/glyphrain.rc PROPERTIES OBJECT_DEPENDS
  "${GLYPHRAIN_DIALOG_RC};${GLYPHRAIN_GENERATED}/glyphrain.manifest;${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphsheet.bmp;${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphrain.ico;${CMAKE_CURRENT_SOURCE_DIR}/resources/invisible.cur;${CMAKE_CURRENT_SOURCE_DIR}/resources/resource.h")

add_library(glyphrain_win32 OBJECT
  platform/win32/win32_dialog.cpp
  platform/win32/win32_frame.cpp
  platform/win32/win32_memory.cpp
  platform/win32/win32_monitors.cpp
  platform/win32/win32_preview.cpp
  platform/win32/win32_registry.cpp
  platform/win32/win32_sheet.cpp
  platform/win32/win32_system.cpp
  platform/win32/win32_text_canvas.cpp
  platform/win32/win32_wide.cpp
  platform/win32/win32_window.cpp
)
target_link_libraries(glyphrain_win32 PUBLIC glyphrain_core)
set(GLYPHRAIN_WIN32_LIBS user32 gdi32 advapi32 comctl32)

if(GLYPHRAIN_SHIP_ONLY)
  include(cmake/windows-ship.cmake)
  return()
endif()

# Only the 32-bit build runs 32-bit programs: its Wine tests and the installer's.
if(GLYPHRAIN_WINE_ARCH STREQUAL "win32" AND NOT DEFINED GLYPHRAIN_RUNS_32_BIT)
  execute_process(COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/runs-32-bit-code
                  RESULT_VARIABLE no_32_bit OUTPUT_VARIABLE why OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(no_32_bit)
    set(GLYPHRAIN_RUNS_32_BIT OFF)
    message(STATUS "No tests of 32-bit Windows programs: ${why}")
  else()
    set(GLYPHRAIN_RUNS_32_BIT ON)
  endif()
endif()
if(GLYPHRAIN_WINE_ARCH STREQUAL "win64" OR GLYPHRAIN_RUNS_32_BIT)
  set(GLYPHRAIN_WINE_TESTS ON)
else()
  set(GLYPHRAIN_WINE_TESTS OFF)
endif()

set(GLYPHRAIN_WINE_RUN ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run)
set(GLYPHRAIN_WINE_HOME ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GLYPHRAIN_WINE_RUN} --home ${GLYPHRAIN_WINE_HOME}
    --arch ${GLYPHRAIN_WINE_ARCH})
include(cmake/windows-release.cmake)
# What every end-to-end suite's harness (tests/e2e/harness.py) reads.
set(GLYPHRAIN_WINE_ENVIRONMENT
  GLYPHRAIN_SCR=${GLYPHRAIN_SHIPPED_SCR} GLYPHRAIN_WINE_RUN=${GLYPHRAIN_WINE_RUN}
  GLYPHRAIN_WINE_HOME=${GLYPHRAIN_WINE_HOME} GLYPHRAIN_WINE_ARCH=${GLYPHRAIN_WINE_ARCH})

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

# A program that holds a window of the saver's class and title, for the single-instance tests.
add_executable(holder_window tests/e2e/holder_window.cpp)
add_dependencies(glyphrain_win32_tests holder_window)

# A program that posts a display's change to the saver's windows, as the system sends it.
add_executable(post_message tests/e2e/post_message.cpp)
add_dependencies(glyphrain_win32_tests post_message)

# A program that prints the rasterizer's mask of a text, for comparing with the saver's screen.
add_executable(message_mask tests/e2e/message_mask.cpp)
target_link_libraries(message_mask PRIVATE glyphrain_win32 glyphrain_core ${GLYPHRAIN_WIN32_LIBS})
add_dependencies(glyphrain_win32_tests message_mask)

# A program that reads the dialog's texts back and measures them, for the language tests.
add_executable(dialog_texts tests/e2e/dialog_texts.cpp)
target_link_options(dialog_texts PRIVATE -municode)
target_link_libraries(dialog_texts PRIVATE user32 gdi32 comctl32)
add_dependencies(glyphrain_win32_tests dialog_texts)

if(NOT GLYPHRAIN_WINE_TESTS)
  return()
endif()

# Not entries of their own: Win32RegistryNewProcess, the second half of a round trip that its
# test starts in a process of its own, and Win32RegistryDoubleByte and the dialog's template
# test, run below in their locales.
set(GLYPHRAIN_TEMPLATE_TEST Win32Dialog.TemplateControlsKindsTextsStylesAndGeometry)
gtest_discover_tests(glyphrain_win32_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 180
                     TEST_FILTER "-Win32RegistryNewProcess.*:Win32RegistryDoubleByte.*:${GLYPHRAIN_TEMPLATE_TEST}"
                     PROPERTIES RESOURCE_LOCK wine_display LABELS wine)
# The original template's texts and layout are the Chinese (Simplified) dialog's.
add_test(NAME ${GLYPHRAIN_TEMPLATE_TEST}
         COMMAND glyphrain_win32_tests --gtest_filter=${GLYPHRAIN_TEMPLATE_TEST})
set_tests_properties(${GLYPHRAIN_TEMPLATE_TEST} PROPERTIES
  ENVIRONMENT "GLYPHRAIN_WINE_LOCALE=zh_CN.UTF-8" RESOURCE_LOCK wine_display LABELS wine)
add_test(NAME Win32RegistryDoubleByte.LoadCutsOnAWholeCharacter
         COMMAND glyphrain_win32_tests --gtest_filter=Win32RegistryDoubleByte.*)
set_tests_properties(Win32RegistryDoubleByte.LoadCutsOnAWholeCharacter PROPERTIES
  ENVIRONMENT "GLYPHRAIN_WINE_LOCALE=ja_JP.UTF-8;LOCPATH=${GLYPHRAIN_LOCALE_DIR}"
  RESOURCE_LOCK wine_display LABELS wine)

# End-to-end: the real glyphrain.scr started as the system starts it (dpi: at 144 dots per inch,
# in a prefix and display of its own; languages: in a prefix per locale; monitors: on two
# monitors side by side, in a prefix and display of their own).
foreach(suite startup settings saver dialog message dpi languages monitors colour)
  # These find the dialog by its Chinese caption and reach its controls where the original
  # (Chinese) layout has them: they run where Chinese (Simplified) is the language.
  set(locale)
  if(suite MATCHES "^(dialog|message|dpi)$")
    set(locale GLYPHRAIN_WINE_LOCALE=zh_CN.UTF-8)
  endif()
  glyphrain_python_test(e2e_${suite} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e
    MODULES test_${suite}
    ENVIRONMENT ${GLYPHRAIN_WINE_ENVIRONMENT} ${locale}
    PROPERTIES RESOURCE_LOCK wine_display TIMEOUT 600 LABELS wine)
endforeach()
