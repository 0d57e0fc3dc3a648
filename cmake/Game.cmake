# The game: one static library over all subsystem folders.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
if(GAME_SOURCES)
  add_library(game STATIC ${GAME_SOURCES})
  target_link_libraries(game PUBLIC engine)
else()
  add_library(game INTERFACE)
  target_link_libraries(game INTERFACE engine)
endif()
