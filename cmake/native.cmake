# Native build: the core against the fake backend, unit tests, the artwork tool, fuzz targets
# and benchmarks.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(glyphrain_fake OBJECT
  platform/fake/fake.cpp
  platform/fake/fake_dialog.cpp
  platform/fake/fake_frame.cpp
  platform/fake/fake_host.cpp
  platform/fake/fake_preview.cpp
  platform/fake/fake_registry.cpp
  platform/fake/fake_sheet.cpp
  platform/fake/fake_system.cpp
  platform/fake/fake_text_canvas.cpp
)
target_link_libraries(glyphrain_fake PUBLIC glyphrain_core)

add_executable(draw_resources tools/draw_resources.cpp tools/glyph_art.cpp)
target_include_directories(draw_resources PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(glyphrain_unit_tests
  tests/unit/app_core_reset_test.cpp
  tests/unit/app_entry_test.cpp
  tests/unit/app_saver_window_test.cpp
  tests/unit/app_startup_test.cpp
  tests/unit/config_dialog_test.cpp
  tests/unit/config_mode_test.cpp
  tests/unit/config_persistence_test.cpp
  tests/unit/message_canvas_test.cpp
  tests/unit/message_cycle_test.cpp
  tests/unit/rain_column_test.cpp
  tests/unit/rain_random_test.cpp
  tests/unit/render_frame_test.cpp
  tests/unit/render_sheet_test.cpp
  tests/unit/tools_artwork_test.cpp
)
target_link_libraries(glyphrain_unit_tests PRIVATE glyphrain_fake glyphrain_core GTest::gtest_main)
target_compile_definitions(glyphrain_unit_tests PRIVATE
  GLYPHRAIN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  GLYPHRAIN_DRAW_RESOURCES="$<TARGET_FILE:draw_resources>")
add_dependencies(glyphrain_unit_tests draw_resources)
gtest_discover_tests(glyphrain_unit_tests DISCOVERY_MODE PRE_TEST)

if(GLYPHRAIN_FUZZ)
  foreach(target command_line_fuzz settings_fuzz)
    add_executable(${target} tests/fuzz/${target}.cpp)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE glyphrain_fake glyphrain_core)
    # A short run in every test pass; run the binary by hand for longer.
    add_test(NAME ${target} COMMAND ${target} -max_total_time=4 -rss_limit_mb=1024
                                      -print_final_stats=0)
  endforeach()
endif()

# The Linux settings file's parser is platform-free C++, fuzzed here beside the core.
if(GLYPHRAIN_FUZZ)
  add_executable(regfile_fuzz tests/fuzz/regfile_fuzz.cpp platform/linux/regfile_format.cpp)
  target_include_directories(regfile_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(regfile_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(regfile_fuzz PRIVATE -fsanitize=fuzzer)
  add_test(NAME regfile_fuzz COMMAND regfile_fuzz -max_total_time=4 -rss_limit_mb=1024
                                       -print_final_stats=0)
endif()

if(GLYPHRAIN_BENCH AND NOT GLYPHRAIN_SANITIZE)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(glyphrain_bench bench/render_bench.cpp bench/rasterize_bench.cpp
                                   bench/reset_bench.cpp)
    target_link_libraries(glyphrain_bench PRIVATE glyphrain_fake glyphrain_core
                                                  benchmark::benchmark_main)
  endif()
endif()
