# Linux build: the front door glyphrain and the programs it starts, each built in its folder of
# platform/ with its tests (unix: the shared part and the front door; x11, wayland, terminal:
# the savers; gtk: the settings dialog); the end-to-end suites, which start the real programs
# on Xvfb, headless sway, tmux and a pty; installing and the Debian package.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLYPHRAIN_X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(GLYPHRAIN_MONITORS REQUIRED IMPORTED_TARGET xrandr xinerama)
pkg_check_modules(GLYPHRAIN_TEXT REQUIRED IMPORTED_TARGET pangocairo cairo)
pkg_check_modules(GLYPHRAIN_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(GLYPHRAIN_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
pkg_check_modules(GLYPHRAIN_TINFO REQUIRED IMPORTED_TARGET tinfo)
# Wayland protocols' client code, generated for the Wayland saver and the idle starter.
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
set(GLYPHRAIN_WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/generated/wayland)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(GTest REQUIRED)
include(GoogleTest)

# No folder of this build goes into what the compilers write (debug information, file names of
# assertions), so builds of one commit in different folders make the same programs. The core was
# declared before this file: it gets them by name.
set(GLYPHRAIN_PREFIX_MAPS -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_compile_options(${GLYPHRAIN_PREFIX_MAPS})
target_compile_options(glyphrain_core PRIVATE ${GLYPHRAIN_PREFIX_MAPS})

# Where the programs are installed, and the catalogues from there.
include(GNUInstallDirs)
set(GLYPHRAIN_HACK_DIR "${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver" CACHE STRING
    "Where XScreenSaver keeps its hacks, below the install prefix")
file(RELATIVE_PATH GLYPHRAIN_LOCALE_FROM_PROGRAMS /prefix/${GLYPHRAIN_HACK_DIR}
     /prefix/${CMAKE_INSTALL_LOCALEDIR})

# Every program in one folder, as installed: the front door starts its siblings from its own.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
include(cmake/linux_catalogues.cmake)
add_subdirectory(platform/unix)
add_subdirectory(platform/x11)
add_subdirectory(platform/gtk)
add_subdirectory(platform/wayland)
add_subdirectory(platform/terminal)
add_subdirectory(platform/idle)

# End-to-end: the real programs started as users and hosts start them.
glyphrain_x11_executable(message_mask tests/e2e/message_mask.cpp)
# What the Linux harness (tests/linux/e2e/linux_harness.py) reads, for every Linux suite.
set(GLYPHRAIN_LINUX_E2E_ENVIRONMENT
  GLYPHRAIN=$<TARGET_FILE:glyphrain> GLYPHRAIN_PROBE=$<TARGET_FILE:x11_probe>
  GLYPHRAIN_MASK=$<TARGET_FILE:message_mask>
  GLYPHRAIN_WAYLAND_POINTER=$<TARGET_FILE:wayland_pointer>
  GLYPHRAIN_TERMINAL=$<TARGET_FILE:glyphrain-terminal> GLYPHRAIN_VERSION=${PROJECT_VERSION})
foreach(suite front_door saver hosted modes message monitors wayland terminal gnome idle
              languages colour_clock)
  glyphrain_python_test(linux_e2e_${suite} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/e2e
    MODULES test_linux_${suite} ENVIRONMENT ${GLYPHRAIN_LINUX_E2E_ENVIRONMENT}
    PROPERTIES TIMEOUT 300)
endforeach()
# Each of these counts the Wayland front end's processes, of any compositor (gnome: headless
# mutter; idle: the starter on headless sway and Xvfb): never at the same time.
set_tests_properties(linux_e2e_gnome linux_e2e_idle linux_e2e_wayland PROPERTIES
                     RESOURCE_LOCK wayland_front_end)

# The per-frame benchmark of the real backend (bench/linux_vs_xmatrix.sh runs it).
if(GLYPHRAIN_BENCH)
  glyphrain_x11_executable(linux_frame_bench bench/linux_frame_bench.cpp)
endif()

# Installing, the Debian package and their end-to-end tests.
include(cmake/linux_package.cmake)
