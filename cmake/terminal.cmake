# The terminal front end: glyphrain-terminal, the core drawn as characters through terminfo
# (ncurses' tinfo), with the common Linux part (settings file, options, Pango text canvas) and no
# dialog; its tests.
pkg_check_modules(GLYPHRAIN_TINFO REQUIRED IMPORTED_TARGET tinfo)

add_library(glyphrain_terminal_pieces OBJECT
  platform/linux/terminal_picture.cpp
  platform/linux/terminal_screen.cpp
  platform/linux/terminal_tty.cpp
)
target_link_libraries(glyphrain_terminal_pieces PUBLIC glyphrain_core PkgConfig::GLYPHRAIN_TINFO)

add_executable(glyphrain-terminal
  platform/linux/terminal_host.cpp
  platform/linux/terminal_main.cpp
  platform/linux/terminal_sheet.cpp
  platform/linux/terminal_system.cpp
)
target_link_libraries(glyphrain-terminal PRIVATE glyphrain_terminal_pieces glyphrain_linux_common
                      glyphrain_no_dialog glyphrain_core)
target_link_options(glyphrain-terminal PRIVATE -Wl,--as-needed)
# The front door starts it: never one without the other.
add_dependencies(glyphrain glyphrain-terminal)

# The glyph and colour maps, the encoder and terminfo's answers for known terminal types.
add_executable(glyphrain_terminal_tests tests/linux/terminal_test.cpp)
target_link_libraries(glyphrain_terminal_tests PRIVATE glyphrain_terminal_pieces glyphrain_core
                      GTest::gtest_main)
gtest_discover_tests(glyphrain_terminal_tests DISCOVERY_MODE PRE_TEST)

# End-to-end: the real glyphrain-terminal in headless tmux and in GNU screen.
glyphrain_python_test(linux_e2e_terminal DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/e2e
  MODULES test_linux_terminal
  ENVIRONMENT ${GLYPHRAIN_LINUX_E2E_ENVIRONMENT}
              GLYPHRAIN_TERMINAL=$<TARGET_FILE:glyphrain-terminal>
  PROPERTIES TIMEOUT 300)
