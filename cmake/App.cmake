# The flexfling program: play, sim, validate and shot.
# `flexfling_app` is the app's headless half: the argument parser, the type registration and
# the commands that need no window (sim, validate). Tests and benchmarks link it too, so they
# parse, register and run as the program does. The program adds main() and the commands that
# open a window or a GL context (play, shot); it exists only where the GL backend is built.
set(_windowed main.cpp PlayCommand.cpp ShotCommand.cpp SdlPlatform.cpp)
file(GLOB _app_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(REMOVE_ITEM _app_sources ${_windowed})
list(TRANSFORM _app_sources PREPEND ${CMAKE_SOURCE_DIR}/app/)
add_library(flexfling_app STATIC ${_app_sources})
target_link_libraries(flexfling_app PUBLIC game engine_headless)

if(FF_BUILD_APP)
  list(TRANSFORM _windowed PREPEND ${CMAKE_SOURCE_DIR}/app/)
  add_executable(flexfling ${_windowed})
  target_link_libraries(flexfling PRIVATE flexfling_app engine_audio_sdl engine_gl)
  target_compile_definitions(flexfling PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
