# The flexfling programs, one folder each under app/ beside the half they share:
# - app/common/: `flexfling_app`, the headless half: the command line (its tables and help),
#   the type registration, the level runs and the commands that need no window (sim,
#   validate, solve), and the main() both programs run (ProgramMain.h). Tests and benchmarks
#   link it too, so they parse, register and run as the programs do.
# - app/headless/: `flexfling`, that half and nothing with SDL, GL or a sound device, so sim
#   and validate start without loading them; it hands play and shot to `flexfling-windowed`
#   beside it.
# - app/windowed/: `flexfling-windowed`, the commands that open a window or a GL context; it
#   exists only where the GL backend is built (FF_BUILD_APP).
file(GLOB _common CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/common/*.cpp)
add_library(flexfling_app STATIC ${_common})
target_link_libraries(flexfling_app PUBLIC game engine_headless)
# The content folder a program reads when --content is not given.
target_compile_definitions(flexfling_app PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

file(GLOB _headless CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/headless/*.cpp)
add_executable(flexfling ${_headless})
target_link_libraries(flexfling PRIVATE flexfling_app)

if(EMSCRIPTEN)
  # The web build: the headless program runs under node (its sim is the wasm-vs-native
  # figure); the game itself is the page of app/web/Web.cmake.
  target_link_options(flexfling PRIVATE ${FF_WEB_NODE_LINK})
  include(${CMAKE_SOURCE_DIR}/app/web/Web.cmake)
elseif(FF_BUILD_APP)
  file(GLOB _windowed CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/windowed/*.cpp)
  add_executable(flexfling_windowed ${_windowed})
  set_target_properties(flexfling_windowed PROPERTIES OUTPUT_NAME flexfling-windowed)
  target_link_libraries(flexfling_windowed PRIVATE flexfling_app engine_audio_sdl engine_gl)
  # Building the program builds what it hands play and shot to.
  add_dependencies(flexfling flexfling_windowed)
endif()
