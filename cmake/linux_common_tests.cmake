# The Linux backend's display-free parts, the command line, the settings file and the window
# timers, with their tests: one binary that needs no display server, built by the Linux preset
# and by the native ones (so that they also run under the sanitizers).
add_executable(glyphrain_linux_common_tests
  platform/linux/linux_options.cpp
  platform/linux/narrow_char_length.cpp
  platform/linux/narrow_text.cpp
  platform/linux/regfile_format.cpp
  platform/linux/regfile_registry.cpp
  platform/linux/window_timers.cpp
  tests/linux/linux_options_test.cpp
  tests/linux/regfile_test.cpp
  tests/linux/window_timers_test.cpp
)
target_link_libraries(glyphrain_linux_common_tests PRIVATE glyphrain_core GTest::gtest_main)
gtest_discover_tests(glyphrain_linux_common_tests DISCOVERY_MODE PRE_TEST)
