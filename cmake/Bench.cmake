# Benchmarks: every bench/*.cpp joins one Google Benchmark program, `flexfling_bench`.
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(BENCH_SOURCES)
  add_executable(flexfling_bench ${BENCH_SOURCES})
  target_link_libraries(flexfling_bench PRIVATE game engine engine_gl engine_audio_sdl benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(flexfling_bench PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
# ServicesBench runs the tests' loopback collector (tests/support, cpp-httplib).
if(TARGET flexfling_bench)
  target_include_directories(flexfling_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(flexfling_bench PRIVATE PkgConfig::HTTPLIB)
endif()
