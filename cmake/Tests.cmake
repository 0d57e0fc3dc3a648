# One test program per folder under tests/ (tests/engine/scene -> test_engine_scene), so a
# module's tests build and run on their own. An engine module's tests link only that module
# (and what it depends on); everything else links the game and the whole engine.
file(GLOB_RECURSE _test_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*Test.cpp ${CMAKE_SOURCE_DIR}/tests/*Tests.cpp)
set(_groups)
foreach(f ${_test_files})
  get_filename_component(_dir ${f} DIRECTORY)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${_dir})
  string(REPLACE "/" "_" _grp ${_rel})
  list(APPEND _groups ${_grp})
  list(APPEND _files_${_grp} ${f})
endforeach()
list(REMOVE_DUPLICATES _groups)
file(GLOB _test_support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
# The loopback collector of the upload tests (tests/support/LoopbackCollector.h) is a
# cpp-httplib server; Debian builds that library as a shared object.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
set(FF_HTTP_TEST_GROUPS "^(engine_net|game_services)$")
# `all_tests` builds every test program and nothing else (the sanitizer pass uses it).
add_custom_target(all_tests)
foreach(g ${_groups})
  # Tests that need the GL backend exist only where it is built.
  if(NOT TARGET engine_gl AND g MATCHES "^(engine_render_gl|screenshot)")
    continue()
  endif()
  # The sound device test plays through SDL2_mixer, built with the app only.
  if(NOT TARGET engine_audio_sdl AND g MATCHES "^sound_device")
    continue()
  endif()
  add_executable(test_${g} ${_files_${g}} ${_test_support})
  set(_libs game engine)
  if(g MATCHES "^engine_(math|scene|runtime|platform|input|content)$")
    set(_libs engine_core)
  elseif(g MATCHES "^engine_render_gl$")
    set(_libs engine_gl)
  elseif(g MATCHES "^sound_device")
    set(_libs game engine engine_audio_sdl)
  elseif(g MATCHES "^screenshot")
    set(_libs game engine engine_gl)
  elseif(g MATCHES "^engine_([a-z]+)$")
    # A separate if: ${CMAKE_MATCH_1} in the same condition would be expanded before the match.
    if(TARGET engine_${CMAKE_MATCH_1})
      set(_libs engine_${CMAKE_MATCH_1})
    endif()
  endif()
  target_link_libraries(test_${g} PRIVATE ${_libs} GTest::gtest GTest::gtest_main GTest::gmock)
  if(g MATCHES "${FF_HTTP_TEST_GROUPS}")
    target_link_libraries(test_${g} PRIVATE PkgConfig::HTTPLIB)
  endif()
  target_include_directories(test_${g} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${g} PRIVATE
    FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}" FF_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(all_tests test_${g})
  add_test(NAME ${g} COMMAND test_${g})
  set_tests_properties(${g} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()

# The command-line parser lives in the app, which is not a library: its test compiles it.
if(TARGET test_app)
  target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/app/Cli.cpp)
endif()
