# The web build (emcmake, Debian's emscripten): the outside libraries as imported targets of
# the names the rest of the build uses, built for wasm by scripts/web-deps into FF_WEB_DEPS,
# and the flags every wasm object and program shares. Included instead of the find_package
# calls of a desktop build (CMakeLists.txt).
#
# Header-only libraries (nlohmann-json, GLM, stb) come from Debian's packages through a folder
# of links to just those headers: handing emcc all of /usr/include would mix the host's C
# library headers with emscripten's.
# The programs: tests run under node with the host's file system (NODERAWFS), so they read the
# content folder and write temporary folders as on the desktop; the game's page is
# app/web/Web.cmake.
set(FF_WEB_DEPS "" CACHE PATH "The wasm libraries scripts/web-deps built (its last line)")
if(NOT EXISTS "${FF_WEB_DEPS}/.done")
  message(FATAL_ERROR "FF_WEB_DEPS='${FF_WEB_DEPS}' holds no finished scripts/web-deps build: run scripts/build web")
endif()

set(_sys ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${_sys})
foreach(h nlohmann glm stb)
  if(NOT EXISTS /usr/include/${h})
    message(FATAL_ERROR "/usr/include/${h} is missing: scripts/setup installs it")
  endif()
  file(CREATE_LINK /usr/include/${h} ${_sys}/${h} SYMBOLIC)
endforeach()
set(STB_INCLUDE_DIR ${_sys}/stb CACHE PATH "stb headers" FORCE)

function(ff_web_interface name)
  cmake_parse_arguments(W "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(W_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}"
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${W_INCLUDES}")
  endif()
  if(W_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${W_LIBS}")
  endif()
  if(W_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${W_OPTIONS}")
  endif()
endfunction()

ff_web_interface(nlohmann_json::nlohmann_json INCLUDES ${_sys})
ff_web_interface(glm::glm INCLUDES ${_sys})
set(BULLET_INCLUDE_DIRS ${FF_WEB_DEPS}/include/bullet)
set(BULLET_LIBRARIES ${FF_WEB_DEPS}/lib/libBullet.a)   # linear maths, collision, dynamics
ff_web_interface(GTest::gtest INCLUDES ${FF_WEB_DEPS}/include LIBS ${FF_WEB_DEPS}/lib/libgtest.a)
ff_web_interface(GTest::gtest_main LIBS ${FF_WEB_DEPS}/lib/libgtest_main.a GTest::gtest)
ff_web_interface(GTest::gmock LIBS GTest::gtest)   # libgtest.a holds GoogleMock too
ff_web_interface(PkgConfig::SDL2 INCLUDES ${FF_WEB_DEPS}/include/SDL2 LIBS ${FF_WEB_DEPS}/lib/libSDL2.a)
ff_web_interface(PkgConfig::SDL2_MIXER INCLUDES ${FF_WEB_DEPS}/include/SDL2 LIBS ${FF_WEB_DEPS}/lib/libSDL2_mixer.a PkgConfig::SDL2)
# GLES 3 is WebGL 2; EGL is emscripten's own.
ff_web_interface(PkgConfig::GLES OPTIONS -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1)
# No libcurl and no threads on the web: uploads go through the browser's fetch
# (engine/net/EventUploaderWeb.cpp). These stand for the desktop's targets so the modules' link lists hold.
ff_web_interface(CURL::libcurl)
ff_web_interface(Threads::Threads)
# Left out of the web build: the programs that draw or open a sound device, and the
# throw-window sweeps (the same runs as game_scenario many times over: minutes, no code path;
# the sanitizer pass leaves them out for the same reason). Tests that include the loopback
# collector need cpp-httplib, a server: not on the web either (cmake/Tests.cmake).
set(FF_WEB_TESTS_LEFT_OUT engine_gl screenshot sound_device game_scenario_windows)

# Every object: exceptions on (the code reports errors with them; emscripten's default is
# off), coroutines from <experimental/coroutine> (engine/platform/Portable.h).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# Programs that run under node (tests, the headless flexfling): the host's files, an exit
# status. The page adds its own options.
set(FF_WEB_NODE_LINK -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)

# engine_net on the web: the uploader sends with the browser's fetch from the main thread
# (engine/net/EventUploaderWeb.cpp, empty on the desktop) instead of a thread of its own on
# libcurl.
function(ff_web_net_sources target)
  get_target_property(_src ${target} SOURCES)
  list(FILTER _src EXCLUDE REGEX "/engine/net/(EventUploader|HttpClient|CurlLibrary)\\.cpp$")
  set_target_properties(${target} PROPERTIES SOURCES "${_src}")
  target_link_options(${target} INTERFACE -sFETCH=1)
endfunction()

# engine_gl on the web: windows (the page's canvas) and drawing; the offscreen contexts of
# `shot` and the GL tests need EGL's surfaceless platform, which a browser has not.
function(ff_web_gl_sources target)
  get_target_property(_src ${target} SOURCES)
  list(FILTER _src EXCLUDE REGEX "/engine/gl/GlContext\\.cpp$")
  set_target_properties(${target} PROPERTIES SOURCES "${_src}")
endfunction()
