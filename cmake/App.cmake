# The flexfling program: play, sim, validate and shot.
file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
if(APP_SOURCES)
  add_executable(flexfling ${APP_SOURCES})
  target_link_libraries(flexfling PRIVATE game engine engine_gl engine_audio_sdl)
  target_compile_definitions(flexfling PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
