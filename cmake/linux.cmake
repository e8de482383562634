# Linux build: glyphrain, the core on X11 with Pango/Cairo text and a registry-editor file for
# the registry; its backend tests and end-to-end tests on Xvfb.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLYPHRAIN_X11 REQUIRED IMPORTED_TARGET x11 pangocairo cairo)
pkg_check_modules(GLYPHRAIN_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Dialog 101 as the GTK dialog lays it out, read from the resource script.
set(GLYPHRAIN_DIALOG_TEMPLATE ${CMAKE_BINARY_DIR}/generated/dialog_template.inc)
add_custom_command(
  OUTPUT ${GLYPHRAIN_DIALOG_TEMPLATE}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/dialog_template.py
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphrain.rc
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/resource.h ${GLYPHRAIN_DIALOG_TEMPLATE}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/dialog_template.py
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphrain.rc
          ${CMAKE_CURRENT_SOURCE_DIR}/resources/resource.h
  COMMENT "Reading dialog 101 from the resource script")

# The glyph sheet as bitmap resource 104 holds it: the bitmap file without its 14-byte header.
set(GLYPHRAIN_SHEET_SOURCE ${CMAKE_BINARY_DIR}/generated/glyphsheet_resource.cpp)
add_custom_command(
  OUTPUT ${GLYPHRAIN_SHEET_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphsheet.bmp
          -DOUTPUT=${GLYPHRAIN_SHEET_SOURCE} -DSYMBOL=kGlyphSheet -DSKIP=14
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_resource.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/glyphsheet.bmp
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_resource.cmake
  COMMENT "Embedding the glyph sheet")

# Every source of the Linux backend.
set(GLYPHRAIN_LINUX_SOURCES
  platform/linux/cairo_preview.cpp
  platform/linux/gtk_dialog.cpp
  platform/linux/linux_options.cpp
  platform/linux/pango_text_canvas.cpp
  platform/linux/regfile_format.cpp
  platform/linux/regfile_registry.cpp
  platform/linux/x11_display.cpp
  platform/linux/x11_frame.cpp
  platform/linux/x11_sheet.cpp
  platform/linux/x11_system.cpp
  platform/linux/x11_window.cpp
  ${GLYPHRAIN_SHEET_SOURCE}
  ${GLYPHRAIN_DIALOG_TEMPLATE}
)
add_library(glyphrain_linux OBJECT ${GLYPHRAIN_LINUX_SOURCES})
target_link_libraries(glyphrain_linux PUBLIC glyphrain_core PkgConfig::GLYPHRAIN_X11
                                             PkgConfig::GLYPHRAIN_GTK)
target_include_directories(glyphrain_linux PRIVATE ${CMAKE_BINARY_DIR}/generated)

add_executable(glyphrain platform/linux/linux_main.cpp)
target_link_libraries(glyphrain PRIVATE glyphrain_linux glyphrain_core PkgConfig::GLYPHRAIN_X11
                                        PkgConfig::GLYPHRAIN_GTK)

# Backend tests on a private Xvfb: the X11 drawing and the text canvas.
find_package(GTest REQUIRED)
include(GoogleTest)
include(cmake/linux_common_tests.cmake)
add_executable(glyphrain_linux_tests
  tests/linux/x11_backend_test.cpp
  tests/linux/xvfb_environment.cpp
)
target_link_libraries(glyphrain_linux_tests PRIVATE glyphrain_linux glyphrain_core
                      PkgConfig::GLYPHRAIN_X11 GTest::gtest_main)
target_compile_definitions(glyphrain_linux_tests PRIVATE
  GLYPHRAIN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
gtest_discover_tests(glyphrain_linux_tests DISCOVERY_MODE PRE_TEST)

# End-to-end: the real glyphrain on a private Xvfb, started as a user and as a host start it.
add_executable(x11_probe tests/linux/x11_probe.cpp)
target_link_libraries(x11_probe PRIVATE PkgConfig::GLYPHRAIN_X11)
add_executable(message_mask tests/e2e/message_mask.cpp)
target_link_libraries(message_mask PRIVATE glyphrain_linux glyphrain_core PkgConfig::GLYPHRAIN_X11)
# What the Linux harness (tests/linux/e2e/linux_harness.py) reads, for every Linux suite.
set(GLYPHRAIN_LINUX_E2E_ENVIRONMENT
  GLYPHRAIN=$<TARGET_FILE:glyphrain> GLYPHRAIN_PROBE=$<TARGET_FILE:x11_probe>
  GLYPHRAIN_MASK=$<TARGET_FILE:message_mask> GLYPHRAIN_VERSION=${PROJECT_VERSION})
foreach(suite saver hosted modes message)
  glyphrain_python_test(linux_e2e_${suite} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/e2e
    MODULES test_linux_${suite} ENVIRONMENT ${GLYPHRAIN_LINUX_E2E_ENVIRONMENT}
    PROPERTIES TIMEOUT 300)
endforeach()

# The per-frame benchmark of the real backend (bench/linux_vs_xmatrix.sh runs it).
if(GLYPHRAIN_BENCH)
  add_executable(linux_frame_bench bench/linux_frame_bench.cpp)
  target_link_libraries(linux_frame_bench PRIVATE glyphrain_linux glyphrain_core
                        PkgConfig::GLYPHRAIN_X11)
endif()

# Installing, the Debian package and their end-to-end tests.
include(cmake/linux_package.cmake)
