# Engine modules: one static library per folder under engine/ (its *.cpp; folders do not nest),
# linking exactly the modules its sources include, so the layering is the build's and a module
# cannot reach one above it without the link showing here. scripts/check-layers checks the
# includes against these links (nothing above, nothing of game/ or app/, no link without an
# include) and docs/architecture.md shows the graph. Nothing here may include game/.
#
#   ff_engine_module(<target> <folder> [USES <module>...] [PACKAGES <imported target>...])
#
# USES names the engine modules whose headers the module's sources include; PACKAGES the
# outside libraries. The modules are listed in dependency order (a module after all it uses)
# in the global property FF_ENGINE_MODULES, each with its folder in the target property
# FF_FOLDER; the tests (cmake/Tests.cmake) and the layer check read the list from there.
function(ff_engine_module name folder)
  cmake_parse_arguments(M "" "" "USES;PACKAGES" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/${folder}/*.cpp)
  if(NOT _src)
    message(FATAL_ERROR "engine module ${name}: no sources in engine/${folder}")
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_USES} ${M_PACKAGES})
  set_target_properties(${name} PROPERTIES FF_FOLDER "${folder}")
  set_property(GLOBAL APPEND PROPERTY FF_ENGINE_MODULES ${name})
endfunction()

ff_engine_module(engine_math math PACKAGES glm::glm)
ff_engine_module(engine_platform platform)
ff_engine_module(engine_scene scene USES engine_math engine_platform)
ff_engine_module(engine_content content USES engine_math engine_platform engine_scene
  PACKAGES nlohmann_json::nlohmann_json)
ff_engine_module(engine_input input USES engine_math engine_scene)
ff_engine_module(engine_runtime runtime USES engine_input engine_scene PACKAGES nlohmann_json::nlohmann_json)

ff_engine_module(engine_anim anim USES engine_content engine_math engine_scene)
ff_engine_module(engine_spline spline USES engine_content engine_math engine_platform engine_scene)

ff_engine_module(engine_render render USES engine_content engine_math engine_platform engine_scene)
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

ff_engine_module(engine_physics physics USES engine_content engine_math engine_scene PACKAGES ${BULLET_LIBRARIES})
target_include_directories(engine_physics PRIVATE ${BULLET_INCLUDE_DIRS})

ff_engine_module(engine_fracture fracture USES engine_content engine_math engine_render engine_scene)
ff_engine_module(engine_ui ui USES engine_content engine_input engine_math engine_platform engine_render
  engine_scene)

# Sound and haptics: the voice pool, the music, the cue bank and the trace backends. No device
# library: the SDL2_mixer backend is engine_audio_sdl below.
ff_engine_module(engine_audio audio USES engine_content engine_math engine_platform engine_runtime engine_scene)

# Uploads: the durable event queue and its uploader thread, on libcurl. libcurl is not linked:
# its headers are used, and the library is loaded by name when the first request is sent
# (engine/net/CurlLibrary.h), so processes that never upload do not load it and its
# dependencies at start-up.
if(NOT EMSCRIPTEN)
  find_package(CURL REQUIRED)
  find_package(Threads REQUIRED)
endif()
set(FF_CURL_LIBRARY "libcurl.so.4" CACHE STRING "The libcurl shared library the uploads load")
ff_engine_module(engine_net net USES engine_content engine_platform
  PACKAGES Threads::Threads nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
target_include_directories(engine_net SYSTEM PRIVATE $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(engine_net PRIVATE FF_CURL_LIBRARY="${FF_CURL_LIBRARY}")
if(EMSCRIPTEN)
  ff_web_net_sources(engine_net)   # the browser's fetch instead of libcurl and a thread
endif()

# The scripted fixed-step runner behind `flexfling sim` and the scenario tests.
ff_engine_module(engine_headless headless USES engine_audio engine_content engine_input engine_platform
  engine_render engine_runtime engine_scene engine_ui PACKAGES nlohmann_json::nlohmann_json)

# `engine` (the files directly in engine/): the registration of every component type the
# modules define, so a program registers the engine's types with one call.
ff_engine_module(engine . USES engine_anim engine_audio engine_fracture engine_physics engine_render
  engine_spline engine_ui)

# The OpenGL ES 3.0 backend, windows and offscreen contexts. Only the app and its GL tests
# link it, so headless tests never need a GPU or a display (the aarch64 check builds without).
if(FF_BUILD_APP)
  if(NOT EMSCRIPTEN)   # the web's are cmake/Web.cmake's
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
    pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2 egl)
    pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  endif()
  ff_engine_module(engine_gl gl USES engine_input engine_render engine_scene engine_ui
    PACKAGES PkgConfig::SDL2 PkgConfig::GLES)
  target_include_directories(engine_gl SYSTEM PRIVATE ${STB_INCLUDE_DIR})
  if(EMSCRIPTEN)
    ff_web_gl_sources(engine_gl)   # the page's canvas only: no offscreen contexts
  endif()
  # The device side of sound and haptics (SDL2_mixer, SDL's haptic and controller rumble):
  # only `flexfling play`, the audio benchmark and the device test open it.
  ff_engine_module(engine_audio_sdl audio_sdl USES engine_audio engine_platform
    PACKAGES PkgConfig::SDL2 PkgConfig::SDL2_MIXER)
endif()

# Writes <build>/library-graph.txt for scripts/check-layers: one line per library of ours,
# "<target> <engine folder, or - outside the engine> <libraries of ours it links>...". Called
# once every target exists.
function(ff_write_library_graph)
  get_property(_modules GLOBAL PROPERTY FF_ENGINE_MODULES)
  set(_ours ${_modules} ${ARGN})
  set(_graph "")
  foreach(t ${_ours})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(_folder ${t} FF_FOLDER)
    if(NOT _folder)
      set(_folder "-")
    endif()
    get_target_property(_links ${t} LINK_LIBRARIES)
    set(_uses "")
    foreach(l ${_links})
      if(l IN_LIST _ours)
        string(APPEND _uses " ${l}")
      endif()
    endforeach()
    string(APPEND _graph "${t} ${_folder}${_uses}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/library-graph.txt CONTENT "${_graph}")
endfunction()
