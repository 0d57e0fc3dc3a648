# Benchmarks: every bench/*.cpp joins one Google Benchmark program, `flexfling_bench`.
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
add_executable(flexfling_bench ${BENCH_SOURCES})
target_link_libraries(flexfling_bench PRIVATE flexfling_app engine_audio_sdl engine_gl benchmark::benchmark
  benchmark::benchmark_main)
target_compile_definitions(flexfling_bench PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# ServicesBench runs the tests' loopback collector (tests/support, cpp-httplib).
target_include_directories(flexfling_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(flexfling_bench PRIVATE PkgConfig::HTTPLIB)
# The soak (bench/soak): a program of its own, without the GL backend, so the sanitizer
# build runs it too (scripts/test).
add_executable(flexfling_soak ${CMAKE_SOURCE_DIR}/bench/soak/Soak.cpp)
target_link_libraries(flexfling_soak PRIVATE flexfling_app)
target_compile_definitions(flexfling_soak PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
