# The saver on GNOME's compositor, end to end: headless mutter with two monitors, read back
# through its screen cast, input through its remote-desktop interface.
glyphrain_python_test(linux_e2e_gnome DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/e2e
  MODULES test_linux_gnome ENVIRONMENT ${GLYPHRAIN_LINUX_E2E_ENVIRONMENT}
  PROPERTIES TIMEOUT 300)
# Both count the Wayland front end's processes, of any compositor: never at the same time.
set_tests_properties(linux_e2e_gnome linux_e2e_wayland PROPERTIES RESOURCE_LOCK wayland_front_end)
