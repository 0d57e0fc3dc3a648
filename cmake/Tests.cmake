# One test program per folder under tests/ (tests/engine/scene -> test_engine_scene), so a
# module's tests build and run on their own. A program links what its sources include: the
# engine module of each engine/<folder>/ header (by the engine's own module list), the game
# for game/ headers, the app's library for app/ ones and the few outside libraries below.
# Headers of the tests themselves ("ScenarioRun.h", "support/TempDir.h") are read for their
# includes too. Each file read is a configure dependency, so a new include re-runs CMake and
# the link follows it.

# Outside libraries that only tests use, by the header that names them: the loopback
# collector of the upload tests (tests/support/LoopbackCollector.h) is a cpp-httplib server,
# which Debian builds as a shared object.
if(EMSCRIPTEN)
  set(_package_of_httplib.h "unbuilt:cpp-httplib (a server; none on the web)")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  set(_package_of_httplib.h PkgConfig::HTTPLIB)
endif()

get_property(_modules GLOBAL PROPERTY FF_ENGINE_MODULES)
foreach(m ${_modules})
  get_target_property(_folder ${m} FF_FOLDER)
  set(_module_of_${_folder} ${m})
endforeach()

# The libraries the files `files` (and the test headers they include, read once each) need.
function(ff_test_libraries out)
  set(_todo ${ARGN})
  set(_seen)
  set(_libs)
  while(_todo)
    list(POP_FRONT _todo f)
    if(f IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${f})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
    get_filename_component(_here ${f} DIRECTORY)
    file(STRINGS ${f} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(l ${_lines})
      if(l MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
        if(DEFINED _package_of_${CMAKE_MATCH_1})
          list(APPEND _libs ${_package_of_${CMAKE_MATCH_1}})
        endif()
        continue()
      endif()
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${l}")
      if(EXISTS ${_here}/${inc})
        list(APPEND _todo ${_here}/${inc})
      elseif(EXISTS ${CMAKE_SOURCE_DIR}/tests/${inc})
        list(APPEND _todo ${CMAKE_SOURCE_DIR}/tests/${inc})
      elseif(inc MATCHES "^engine/(.+)/[^/]+$")
        # A separate if: ${CMAKE_MATCH_1} in the same condition is expanded before the match.
        if(DEFINED _module_of_${CMAKE_MATCH_1})
          list(APPEND _libs ${_module_of_${CMAKE_MATCH_1}})
        else()
          list(APPEND _libs "unbuilt:engine/${CMAKE_MATCH_1}")
        endif()
      elseif(inc MATCHES "^engine/[^/]+$")
        list(APPEND _libs engine)
      elseif(inc MATCHES "^game/")
        list(APPEND _libs game)
      elseif(inc MATCHES "^app/")
        list(APPEND _libs flexfling_app)
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES _libs)
  set(${out} ${_libs} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _test_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*Test.cpp ${CMAKE_SOURCE_DIR}/tests/*Tests.cpp)
set(_groups)
foreach(f ${_test_files})
  if(EMSCRIPTEN)
    # Files whose tests talk to the loopback collector (a cpp-httplib server) stay desktop
    # tests; the rest of their folder runs on the web.
    file(STRINGS ${f} _server REGEX "support/LoopbackCollector.h")
    if(_server)
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${f})
      message(STATUS "${_rel}: left out of the web build (its collector is a cpp-httplib server)")
      continue()
    endif()
  endif()
  get_filename_component(_dir ${f} DIRECTORY)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${_dir})
  string(REPLACE "/" "_" _grp ${_rel})
  list(APPEND _groups ${_grp})
  list(APPEND _files_${_grp} ${f})
endforeach()
list(REMOVE_DUPLICATES _groups)
# `all_tests` builds every test program and nothing else (the sanitizer pass uses it).
add_custom_target(all_tests)
if(EMSCRIPTEN)
  # On the web every test file shares one precompiled header of the headers most tests
  # include, templates instantiated in it once (CMake's default for clang): a test file's own
  # code is short, but the game's headers instantiate the field descriptions of every
  # component they declare, seconds per file that were paid in each of ninety files on CI's
  # two cores. The desktop builds compile each file from its own includes (a missing include
  # shows there).
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-pch.cpp CONTENT "// Owns the web test programs' precompiled header (cmake/Tests.cmake).\n")
  add_library(ff_test_pch OBJECT ${CMAKE_BINARY_DIR}/test-pch.cpp)
  set_target_properties(ff_test_pch PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(ff_test_pch PRIVATE flexfling_app game GTest::gtest GTest::gmock)
  target_include_directories(ff_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(ff_test_pch PRIVATE
    FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}" FF_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_compile_options(ff_test_pch PRIVATE -O1)
  set(_pch_headers engine/EngineTypes.h engine/platform/Log.h engine/platform/Files.h
    engine/platform/DataDirectory.h engine/scene/Object.h engine/scene/Transform.h engine/scene/World.h
    engine/content/TypeRegistry.h engine/content/ContentLibrary.h engine/runtime/FrameLoop.h
    engine/runtime/RunnerHooks.h engine/headless/HeadlessRunner.h engine/anim/Animator.h
    engine/spline/Spline.h engine/physics/RigidBody.h engine/physics/BoxCollider.h
    engine/render/Camera.h engine/render/Screen.h engine/render/MeshFactory.h engine/render/MeshRenderer.h
    engine/render/TextLabel.h engine/render/ParticleEffect.h engine/render/WaterSurface.h
    engine/ui/Canvas.h engine/ui/UiImage.h engine/ui/UiRect.h
    game/GameTypes.h game/core/GameEvents.h game/core/LevelConfig.h game/core/Hitbox.h game/core/Hurtbox.h
    game/character/Fsm.h game/character/EnemyController.h game/player/PlayerController.h
    game/level/Mover.h game/flow/LevelFlow.h game/save/SaveFileCodec.h game/save/SaveStore.h
    game/session/Session.h game/ui/Hud.h app/common/LevelRun.h)
  list(TRANSFORM _pch_headers PREPEND ${CMAKE_SOURCE_DIR}/)
  target_precompile_headers(ff_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <algorithm> <cmath> <filesystem> <fstream> <functional> <map> <memory> <optional> <set>
    <sstream> <string> <unordered_map> <variant> <vector>
    ${_pch_headers})
endif()
foreach(g ${_groups})
  if(g IN_LIST FF_WEB_TESTS_LEFT_OUT)
    message(STATUS "tests/${g}: left out of the web build (it draws, opens a sound device or sweeps)")
    continue()
  endif()
  ff_test_libraries(_libs ${_files_${g}})
  # Tests of a module this build leaves out (the GL backend without FF_BUILD_APP) exist only
  # where it is built.
  set(_unbuilt ${_libs})
  list(FILTER _unbuilt INCLUDE REGEX "^unbuilt:")
  if(_unbuilt)
    list(TRANSFORM _unbuilt REPLACE "^unbuilt:" "")
    list(REMOVE_DUPLICATES _unbuilt)
    message(STATUS "tests/${g}: left out, ${_unbuilt} is not built")
    continue()
  endif()
  add_executable(test_${g} ${_files_${g}})
  # One translation unit per test file, even in unity builds: test files keep local fixtures
  # of the same names (Rig, kDt), and a merged test file would hide a missing include.
  set_target_properties(test_${g} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(test_${g} PRIVATE ${_libs} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${g} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${g} PRIVATE
    FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}" FF_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(all_tests test_${g})
  if(EMSCRIPTEN)
    target_link_options(test_${g} PRIVATE ${FF_WEB_NODE_LINK})
    # The test programs themselves at -O1, compiled and linked (the libraries they test keep
    # the page's -O2): emcc's -O2 link optimises each program's whole module, minutes on two
    # cores for thirty programs, for tests that run a few seconds either way.
    target_compile_options(test_${g} PRIVATE -O1)
    target_link_options(test_${g} PRIVATE -O1)
    target_precompile_headers(test_${g} REUSE_FROM ff_test_pch)
  endif()
  add_test(NAME ${g} COMMAND test_${g})
  set_tests_properties(${g} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()
