# Benchmarks: every bench/*.cpp joins one Google Benchmark program, `flexfling_bench`.
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(BENCH_SOURCES)
  add_executable(flexfling_bench ${BENCH_SOURCES})
  target_link_libraries(flexfling_bench PRIVATE game engine engine_gl engine_audio_sdl benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(flexfling_bench PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
