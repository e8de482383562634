# Linux build: glyphrain, the core on X11 with Pango/Cairo text and a registry-editor file for
# the registry, and glyphrain-settings, its GTK dialog; their backend tests and end-to-end tests
# on Xvfb.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLYPHRAIN_X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(GLYPHRAIN_MONITORS REQUIRED IMPORTED_TARGET xrandr xinerama)
pkg_check_modules(GLYPHRAIN_TEXT REQUIRED IMPORTED_TARGET pangocairo cairo)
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

# The Linux backend in parts, each front end an executable of its own linking the core, the
# common part and its own seam implementations:
#   glyphrain_linux_common  no display: options, the settings file, the drawing objects, the
#                           Pango/Cairo text canvas, the glyph sheet's bytes, the front door,
#                           the system calls no display answers, the window timers
#   glyphrain_x11           the X11 saver: display, window, frame, sheet pixmap, system calls
#   glyphrain_no_dialog     the dialog's seam in an executable that never shows it
#   glyphrain_gtk           the GTK settings dialog and its Cairo preview
add_library(glyphrain_linux_common OBJECT
  platform/linux/drawing_objects.cpp
  platform/linux/front_door.cpp
  platform/linux/linux_options.cpp
  platform/linux/linux_system.cpp
  platform/linux/narrow_char_length.cpp
  platform/linux/narrow_text.cpp
  platform/linux/pango_text_canvas.cpp
  platform/linux/regfile_format.cpp
  platform/linux/regfile_registry.cpp
  platform/linux/window_timers.cpp
  ${GLYPHRAIN_SHEET_SOURCE}
)
target_link_libraries(glyphrain_linux_common PUBLIC glyphrain_core PkgConfig::GLYPHRAIN_TEXT)
target_include_directories(glyphrain_linux_common PRIVATE ${CMAKE_BINARY_DIR}/generated)

add_library(glyphrain_x11 OBJECT
  platform/linux/x11_display.cpp
  platform/linux/x11_frame.cpp
  platform/linux/x11_monitors.cpp
  platform/linux/x11_sheet.cpp
  platform/linux/x11_system.cpp
  platform/linux/x11_window.cpp
)
target_link_libraries(glyphrain_x11 PUBLIC glyphrain_core PkgConfig::GLYPHRAIN_X11
                                           PkgConfig::GLYPHRAIN_MONITORS PkgConfig::GLYPHRAIN_TEXT)

add_library(glyphrain_no_dialog OBJECT platform/linux/no_dialog.cpp)
target_link_libraries(glyphrain_no_dialog PUBLIC glyphrain_core)

add_library(glyphrain_gtk OBJECT
  platform/linux/cairo_preview.cpp
  platform/linux/gtk_dialog.cpp
  ${GLYPHRAIN_DIALOG_TEMPLATE}
)
target_link_libraries(glyphrain_gtk PUBLIC glyphrain_core PkgConfig::GLYPHRAIN_X11
                                           PkgConfig::GLYPHRAIN_TEXT PkgConfig::GLYPHRAIN_GTK)
target_include_directories(glyphrain_gtk PRIVATE ${CMAKE_BINARY_DIR}/generated)

# An X11 saver-side executable: the core, the common part, X11 and no dialog.
function(glyphrain_x11_executable target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE glyphrain_linux_common glyphrain_x11 glyphrain_no_dialog
                                          glyphrain_core)
  # A library nothing is taken from is not loaded.
  target_link_options(${target} PRIVATE -Wl,--as-needed)
endfunction()

# glyphrain: the X11 saver, standalone and hosted, and the front door that starts the others.
glyphrain_x11_executable(glyphrain platform/linux/linux_main.cpp)

# glyphrain-settings: the settings dialog. The X11 part gives it the display (-display), the
# single-instance test and the desktop's font resolution, and answers the core's saver calls,
# which the dialog never makes.
add_executable(glyphrain-settings platform/linux/settings_main.cpp)
target_link_libraries(glyphrain-settings PRIVATE glyphrain_linux_common glyphrain_x11
                                                 glyphrain_gtk glyphrain_core)
target_link_options(glyphrain-settings PRIVATE -Wl,--as-needed)
# The front door is never built without the dialog it starts.
add_dependencies(glyphrain glyphrain-settings)

include(cmake/wayland.cmake)

# Backend tests on a private Xvfb: the X11 drawing, the text canvas, the front door and the
# monitor list.
find_package(GTest REQUIRED)
include(GoogleTest)
include(cmake/linux_common_tests.cmake)
add_executable(glyphrain_linux_tests
  tests/linux/front_door_test.cpp
  tests/linux/monitor_layout_test.cpp
  tests/linux/x11_backend_test.cpp
  tests/linux/xvfb_environment.cpp
)
target_link_libraries(glyphrain_linux_tests PRIVATE glyphrain_linux_common glyphrain_x11
                      glyphrain_no_dialog glyphrain_core GTest::gtest_main)
target_compile_definitions(glyphrain_linux_tests PRIVATE
  GLYPHRAIN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
gtest_discover_tests(glyphrain_linux_tests DISCOVERY_MODE PRE_TEST)

# End-to-end: the real glyphrain on a private Xvfb, started as a user and as a host start it.
add_executable(x11_probe tests/linux/x11_probe.cpp)
target_link_libraries(x11_probe PRIVATE PkgConfig::GLYPHRAIN_X11)
glyphrain_x11_executable(message_mask tests/e2e/message_mask.cpp)
# What the Linux harness (tests/linux/e2e/linux_harness.py) reads, for every Linux suite.
set(GLYPHRAIN_LINUX_E2E_ENVIRONMENT
  GLYPHRAIN=$<TARGET_FILE:glyphrain> GLYPHRAIN_PROBE=$<TARGET_FILE:x11_probe>
  GLYPHRAIN_MASK=$<TARGET_FILE:message_mask>
  GLYPHRAIN_WAYLAND_POINTER=$<TARGET_FILE:wayland_pointer> GLYPHRAIN_VERSION=${PROJECT_VERSION})
foreach(suite saver hosted modes message monitors wayland)
  glyphrain_python_test(linux_e2e_${suite} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/e2e
    MODULES test_linux_${suite} ENVIRONMENT ${GLYPHRAIN_LINUX_E2E_ENVIRONMENT}
    PROPERTIES TIMEOUT 300)
endforeach()

# The per-frame benchmark of the real backend (bench/linux_vs_xmatrix.sh runs it).
if(GLYPHRAIN_BENCH)
  glyphrain_x11_executable(linux_frame_bench bench/linux_frame_bench.cpp)
endif()

include(cmake/terminal.cmake)

# Installing, the Debian package and their end-to-end tests.
include(cmake/linux_package.cmake)

# glyphrain-idle, the idle starter, and the tests on GNOME's compositor.
include(platform/idle/idle.cmake)
