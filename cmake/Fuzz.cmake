# Fuzz targets (fuzz/*Fuzz.cpp), each a libFuzzer program: fuzz/SaveFileFuzz.cpp ->
# fuzz_save_file. They exist only in a clang tree configured with -DFF_FUZZ=ON (scripts/fuzz),
# where every library is built with coverage instrumentation, AddressSanitizer and
# UndefinedBehaviorSanitizer.
set(FF_FUZZ_TARGETS
  fuzz_save_file:SaveFileFuzz.cpp
  fuzz_save_record:SaveRecordFuzz.cpp
  fuzz_content_file:ContentFileFuzz.cpp
  fuzz_step_script:StepScriptFuzz.cpp
  fuzz_event_queue:EventQueueFileFuzz.cpp
  fuzz_settings_file:SettingsFileFuzz.cpp)
add_custom_target(all_fuzz)
foreach(entry ${FF_FUZZ_TARGETS})
  string(REPLACE ":" ";" _parts ${entry})
  list(GET _parts 0 _name)
  list(GET _parts 1 _file)
  add_executable(${_name} ${CMAKE_SOURCE_DIR}/fuzz/${_file})
  target_link_libraries(${_name} PRIVATE flexfling_app)
  target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${_name} PRIVATE FF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(${_name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(all_fuzz ${_name})
endforeach()
