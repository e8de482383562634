# Windows build: glyphrain.scr, the Windows tests and the end-to-end tests, all run under Wine.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run --home ${CMAKE_BINARY_DIR}/wine)

add_library(glyphrain_win32 OBJECT
  platform/win32/win32_dialog.cpp
  platform/win32/win32_frame.cpp
  platform/win32/win32_preview.cpp
  platform/win32/win32_registry.cpp
  platform/win32/win32_sheet.cpp
  platform/win32/win32_system.cpp
  platform/win32/win32_text_canvas.cpp
  platform/win32/win32_window.cpp
)
target_link_libraries(glyphrain_win32 PUBLIC glyphrain_core)
set(GLYPHRAIN_WIN32_LIBS user32 gdi32 advapi32 comctl32)

add_executable(glyphrain WIN32 platform/win32/win32_main.cpp resources/glyphrain.rc)
set_target_properties(glyphrain PROPERTIES SUFFIX ".scr")
target_link_libraries(glyphrain PRIVATE glyphrain_win32 glyphrain_core ${GLYPHRAIN_WIN32_LIBS})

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
gtest_discover_tests(glyphrain_win32_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 180
                     PROPERTIES RESOURCE_LOCK wine_display)

# End-to-end: the real glyphrain.scr started as the system starts it.
find_program(PYTHON3 python3 REQUIRED)
foreach(suite startup settings saver dialog message)
  add_test(NAME e2e_${suite}
           COMMAND ${PYTHON3} -m unittest -v test_${suite}
           WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(e2e_${suite} PROPERTIES
    ENVIRONMENT "GLYPHRAIN_SCR=$<TARGET_FILE:glyphrain>;GLYPHRAIN_WINE_RUN=${CMAKE_CURRENT_SOURCE_DIR}/scripts/wine-run;GLYPHRAIN_WINE_HOME=${CMAKE_BINARY_DIR}/wine;GLYPHRAIN_BUILD=${CMAKE_BINARY_DIR};PYTHONDONTWRITEBYTECODE=1"
    RESOURCE_LOCK wine_display
    TIMEOUT 600)
endforeach()

# A program that holds a window of the saver's class and title, for the single-instance tests.
add_executable(holder_window tests/e2e/holder_window.cpp)
add_dependencies(glyphrain_win32_tests holder_window)

# A program that prints the rasterizer's mask of a text, for comparing with the saver's screen.
add_executable(message_mask tests/e2e/message_mask.cpp)
target_link_libraries(message_mask PRIVATE glyphrain_win32 glyphrain_core ${GLYPHRAIN_WIN32_LIBS})
add_dependencies(glyphrain_win32_tests message_mask)
