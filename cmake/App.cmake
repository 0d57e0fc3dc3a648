# The flexfling programs: play, sim, validate and shot.
# `flexfling_app` is the app's headless half: the argument parser, the type registration and
# the commands that need no window (sim, validate). Tests and benchmarks link it too, so they
# parse, register and run as the program does.
# `flexfling` is the headless program: main() and that half, with no SDL, GL or sound device
# library, so sim and validate start without loading them; it hands play and shot to
# `flexfling-windowed` beside it (app/WindowHandOff.cpp). `flexfling-windowed` adds the
# commands that open a window or a GL context and exists only where the GL backend is built.
set(_programs main.cpp WindowHandOff.cpp WindowCommands.cpp PlayCommand.cpp ShotCommand.cpp SdlPlatform.cpp)
file(GLOB _app_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(REMOVE_ITEM _app_sources ${_programs})
list(TRANSFORM _app_sources PREPEND ${CMAKE_SOURCE_DIR}/app/)
add_library(flexfling_app STATIC ${_app_sources})
target_link_libraries(flexfling_app PUBLIC game engine_headless)

add_executable(flexfling ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/WindowHandOff.cpp)
target_link_libraries(flexfling PRIVATE flexfling_app)
target_compile_definitions(flexfling PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

if(EMSCRIPTEN)
  # The web build: the headless program runs under node (its sim is the wasm-vs-native
  # figure); the game itself is the page of app/web/Web.cmake.
  target_link_options(flexfling PRIVATE ${FF_WEB_NODE_LINK})
  include(${CMAKE_SOURCE_DIR}/app/web/Web.cmake)
elseif(FF_BUILD_APP)
  set(_windowed main.cpp WindowCommands.cpp PlayCommand.cpp ShotCommand.cpp SdlPlatform.cpp)
  list(TRANSFORM _windowed PREPEND ${CMAKE_SOURCE_DIR}/app/)
  add_executable(flexfling_windowed ${_windowed})
  set_target_properties(flexfling_windowed PROPERTIES OUTPUT_NAME flexfling-windowed)
  target_link_libraries(flexfling_windowed PRIVATE flexfling_app engine_audio_sdl engine_gl)
  target_compile_definitions(flexfling_windowed PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Building the program builds what it hands play and shot to.
  add_dependencies(flexfling flexfling_windowed)
endif()
