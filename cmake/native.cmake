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

add_executable(draw_resources tools/draw_resources.cpp tools/glyph_art.cpp
  render/glyph_strokes.cpp)
target_include_directories(draw_resources PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(glyphrain_unit_tests
  tests/unit/app_core_reset_test.cpp
  tests/unit/app_entry_test.cpp
  tests/unit/app_saver_window_test.cpp
  tests/unit/app_startup_test.cpp
  tests/unit/config_dialog_test.cpp
  tests/unit/config_mode_test.cpp
  tests/unit/config_overrides_test.cpp
  tests/unit/config_persistence_test.cpp
  tests/unit/message_canvas_test.cpp
  tests/unit/message_cycle_test.cpp
  tests/unit/rain_column_test.cpp
  tests/unit/rain_random_test.cpp
  tests/unit/render_colour_test.cpp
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
  # The fuzz targets link copies of the core and the fake built with coverage instrumentation,
  # so that libFuzzer sees every branch they take; the unit tests keep the plain libraries.
  get_target_property(core_sources glyphrain_core SOURCES)
  get_target_property(fake_sources glyphrain_fake SOURCES)
  add_library(glyphrain_core_fuzz STATIC ${core_sources})
  target_include_directories(glyphrain_core_fuzz PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(glyphrain_fake_fuzz OBJECT ${fake_sources})
  target_link_libraries(glyphrain_fake_fuzz PUBLIC glyphrain_core_fuzz)
  # Optimized as fuzzing builds are, whatever the preset's build type. The fake's comparisons
  # give libFuzzer no hints worth their cost in its per-pixel loops; its edges are still seen.
  target_compile_options(glyphrain_core_fuzz PRIVATE -O2 -fsanitize=fuzzer-no-link)
  target_compile_options(glyphrain_fake_fuzz PRIVATE -O2 -fsanitize=fuzzer-no-link
                                                     -fno-sanitize-coverage=trace-cmp)

  # A fuzz target: tests/fuzz/<name>.cpp and any further sources it needs (also instrumented),
  # seeded from tests/fuzz/corpus/<name>/. The test pass runs it for a few seconds; the inputs
  # it finds go to build/native-asan/fuzz/<name>/, crashes beside them. tests/fuzz/run.sh runs
  # the targets for long.
  function(glyphrain_fuzz_target name)
    add_executable(${name} tests/fuzz/${name}.cpp ${ARGN})
    target_compile_options(${name} PRIVATE -O2 -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE glyphrain_fake_fuzz glyphrain_core_fuzz)
    set(found ${CMAKE_CURRENT_BINARY_DIR}/fuzz/${name})
    file(MAKE_DIRECTORY ${found})
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=5 -rss_limit_mb=1024 -print_final_stats=0
                     -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/fuzz/ ${found}
                     ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  endfunction()

  # One line per outside input.
  glyphrain_fuzz_target(command_line_fuzz)
  glyphrain_fuzz_target(settings_fuzz)
  glyphrain_fuzz_target(glyph_sheet_fuzz)
  glyphrain_fuzz_target(message_text_fuzz)
  glyphrain_fuzz_target(regfile_fuzz platform/unix/regfile_format.cpp
                                    platform/unix/narrow_text.cpp)
endif()

# The Linux settings file and command line are display-free: their tests run here too.
add_subdirectory(platform/unix)

if(GLYPHRAIN_BENCH AND NOT GLYPHRAIN_SANITIZE)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(glyphrain_bench bench/render_bench.cpp bench/rasterize_bench.cpp
                                   bench/reset_bench.cpp)
    target_link_libraries(glyphrain_bench PRIVATE glyphrain_fake glyphrain_core
                                                  benchmark::benchmark_main)
  endif()
endif()

# A million saver frames with memory checks; run by hand (bench/soak.sh), never by the tests.
add_executable(glyphrain_soak bench/saver_soak.cpp)
target_link_libraries(glyphrain_soak PRIVATE glyphrain_fake glyphrain_core)
target_compile_definitions(glyphrain_soak PRIVATE GLYPHRAIN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
