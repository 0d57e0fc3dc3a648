# Engine modules. engine_core holds what every other module needs (maths, the scene graph,
# the frame loop, platform services, input and the content registry); the rest are separate
# libraries layered on it. Nothing here may include game/.
function(ff_engine_lib name)
  set(_src)
  foreach(folder ${ARGN})
    file(GLOB _f CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/${folder}/*.cpp)
    list(APPEND _src ${_f})
  endforeach()
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    # A module whose sources have not been written yet still links.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

function(ff_link name)
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

ff_engine_lib(engine_core math scene runtime platform input content)
ff_link(engine_core glm::glm nlohmann_json::nlohmann_json)

ff_engine_lib(engine_anim anim)
ff_link(engine_anim engine_core)

ff_engine_lib(engine_spline spline)
ff_link(engine_spline engine_core)

ff_engine_lib(engine_render render)
ff_link(engine_render engine_core engine_anim)
# stb (font rasterising, PNG reading and writing) is header-only; the font is DejaVu Sans,
# copied into the build tree at build time so programs and tests find it beside them.
find_path(STB_INCLUDE_DIR stb_truetype.h PATHS /usr/include PATH_SUFFIXES stb REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_file(FF_FONT_SOURCE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(FF_FONT_FILE ${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf)
add_custom_command(OUTPUT ${FF_FONT_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${FF_FONT_SOURCE} ${FF_FONT_FILE}
  DEPENDS ${FF_FONT_SOURCE} COMMENT "Copying the game font")
add_custom_target(ff_font ALL DEPENDS ${FF_FONT_FILE})
target_include_directories(engine_render SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(engine_render PRIVATE FF_FONT_FILE="${FF_FONT_FILE}")
add_dependencies(engine_render ff_font)

ff_engine_lib(engine_physics physics)
ff_link(engine_physics engine_core)
if(TARGET engine_physics)
  get_target_property(_t engine_physics TYPE)
  if(_t STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(engine_physics INTERFACE ${BULLET_INCLUDE_DIRS})
    target_link_libraries(engine_physics INTERFACE ${BULLET_LIBRARIES})
  else()
    target_include_directories(engine_physics PRIVATE ${BULLET_INCLUDE_DIRS})
    target_link_libraries(engine_physics PUBLIC ${BULLET_LIBRARIES})
  endif()
endif()

ff_engine_lib(engine_fracture fracture)
ff_link(engine_fracture engine_core engine_render engine_physics)

ff_engine_lib(engine_ui ui)
ff_link(engine_ui engine_core engine_render)

# Sound and haptics: the voice pool, the music, the cue bank and the trace backends. No device
# library: the SDL2_mixer backend is engine_audio_sdl below.
ff_engine_lib(engine_audio audio)
ff_link(engine_audio engine_core)

# Uploads: the durable event queue and its uploader thread, on libcurl.
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
ff_engine_lib(engine_net net)
ff_link(engine_net engine_core CURL::libcurl Threads::Threads)

# The scripted fixed-step runner behind `flexfling sim` and the scenario tests.
ff_engine_lib(engine_headless headless)
ff_link(engine_headless engine_core engine_ui engine_audio)

# `engine`: every headless module plus the registration of their component types.
add_library(engine STATIC ${CMAKE_SOURCE_DIR}/engine/EngineTypes.cpp)
target_link_libraries(engine PUBLIC engine_core engine_anim engine_spline engine_render
  engine_physics engine_fracture engine_ui engine_audio engine_headless engine_net)

# The OpenGL ES 3.0 backend, windows and offscreen contexts. Only the app and its GL tests
# link it, so headless tests never need a GPU or a display (the aarch64 check builds without).
if(FF_BUILD_APP)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2 egl)
  ff_engine_lib(engine_gl render/gl)
  ff_link(engine_gl engine PkgConfig::SDL2 PkgConfig::GLES)
  # The device side of sound and haptics (SDL2_mixer, SDL's haptic and controller rumble):
  # only `flexfling play` and the device test open it.
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  ff_engine_lib(engine_audio_sdl audio/sdl)
  ff_link(engine_audio_sdl engine_audio PkgConfig::SDL2 PkgConfig::SDL2_MIXER)
  get_target_property(_gl_type engine_gl TYPE)
  if(NOT _gl_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(engine_gl SYSTEM PRIVATE ${STB_INCLUDE_DIR})
  endif()
endif()
