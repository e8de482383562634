# glyphrain-idle, the idle starter that glyphrain -idle TIME runs: the session's idle time from
# the Wayland compositor's idle protocol, GNOME's idle monitor on the session bus or the X
# server's MIT-SCREEN-SAVER, and the front door beside it run when the time is reached. It
# draws nothing: no core, no Pango, no GTK.
pkg_check_modules(GLYPHRAIN_IDLE REQUIRED IMPORTED_TARGET gio-2.0 xscrnsaver)
find_package(PlasmaWaylandProtocols REQUIRED)
glyphrain_wayland_protocol(
  ${WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml
  GLYPHRAIN_IDLE_PROTOCOL_SOURCES)
glyphrain_wayland_protocol(${PLASMA_WAYLAND_PROTOCOLS_DIR}/idle.xml GLYPHRAIN_IDLE_PROTOCOL_SOURCES)

add_executable(glyphrain-idle
  platform/idle/idle_gnome.cpp
  platform/idle/idle_main.cpp
  platform/idle/idle_wayland.cpp
  platform/idle/idle_x11.cpp
  platform/linux/linux_options.cpp
  platform/linux/narrow_char_length.cpp
  platform/linux/narrow_text.cpp
  ${GLYPHRAIN_IDLE_PROTOCOL_SOURCES}
)
target_include_directories(glyphrain-idle PRIVATE ${GLYPHRAIN_WAYLAND_GENERATED})
target_link_libraries(glyphrain-idle PRIVATE glyphrain_core PkgConfig::GLYPHRAIN_IDLE
                                             PkgConfig::GLYPHRAIN_WAYLAND PkgConfig::GLYPHRAIN_X11)
target_link_options(glyphrain-idle PRIVATE -Wl,--as-needed)
add_dependencies(glyphrain glyphrain-idle)

# The saver on GNOME's compositor, end to end: headless mutter with two monitors, read back
# through its screen cast, input through its remote-desktop interface.
glyphrain_python_test(linux_e2e_gnome DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/e2e
  MODULES test_linux_gnome ENVIRONMENT ${GLYPHRAIN_LINUX_E2E_ENVIRONMENT}
  PROPERTIES TIMEOUT 300)
# The idle starter on headless sway (its idle protocol) and on Xvfb (MIT-SCREEN-SAVER).
glyphrain_python_test(linux_e2e_idle DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/e2e
  MODULES test_linux_idle ENVIRONMENT ${GLYPHRAIN_LINUX_E2E_ENVIRONMENT}
  PROPERTIES TIMEOUT 300)
# Each counts the Wayland front end's processes, of any compositor: never at the same time.
set_tests_properties(linux_e2e_gnome linux_e2e_idle linux_e2e_wayland PROPERTIES
                     RESOURCE_LOCK wayland_front_end)

# Installed beside the other executables, with its autostart entry, off until the user turns it
# on, in the system's configuration folder: /etc with the prefix /usr, as GNUInstallDirs has it.
install(TARGETS glyphrain-idle RUNTIME DESTINATION ${GLYPHRAIN_HACK_DIR})
install(CODE "
  set(GLYPHRAIN_HACK_PATH \"\${CMAKE_INSTALL_PREFIX}/${GLYPHRAIN_HACK_DIR}/glyphrain\")
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  get_filename_component(leaf \"\${prefix}\" NAME)
  get_filename_component(parent \"\${prefix}\" DIRECTORY)
  if(leaf STREQUAL \"usr\")
    set(etc \"\${parent}/etc\")
  else()
    set(etc \"\${prefix}/etc\")
  endif()
  configure_file(\"${GLYPHRAIN_DATA_DIR}/glyphrain-idle.desktop.in\"
                 \"\${etc}/xdg/autostart/glyphrain-idle.desktop\" @ONLY)
  message(STATUS \"Installing: \${etc}/xdg/autostart/glyphrain-idle.desktop\")
")
