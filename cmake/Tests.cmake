# One test program per folder under tests/ (tests/engine/scene -> test_engine_scene), so a
# module's tests build and run on their own. Every program links the whole engine and game;
# the linker drops what a program does not use.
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
foreach(g ${_groups})
  add_executable(test_${g} ${_files_${g}} ${_test_support})
  target_link_libraries(test_${g} PRIVATE game engine GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${g} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${g} PRIVATE
    FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}" FF_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${g} COMMAND test_${g})
  set_tests_properties(${g} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endforeach()
