# The game's page: build/web/index.html with index.js, index.wasm and index.data (the content
# folder at /content and the font at /fonts), from app/web/*.cpp over the app's headless half,
# the GL backend and SDL2_mixer. `flexfling_page_single` (built only when asked for) is the
# same game as one self-contained HTML file, build/web/flexfling.html: wasm and content
# embedded, the form ad networks and portals take.
set(FF_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page is written")
file(GLOB _web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/*.cpp)
file(GLOB_RECURSE _web_content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set(_here ${CMAKE_SOURCE_DIR}/app/web)
# Library functions SDL2's web audio calls (resuming the audio context on the first gesture)
# and that the page's own code uses; the link option takes them from a file.
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\",\"$dynCall\",\"$stringToNewUTF8\"]")
set(_page_link
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
  -lidbfs.js -sFETCH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_ff_web_page_hidden,_ff_web_sync_again
  "SHELL:--pre-js ${_here}/web-pre.js" "SHELL:--shell-file ${_here}/shell.html" -sMINIFY_HTML=0)

foreach(_kind page single)
  if(_kind STREQUAL page)
    set(_t flexfling_page)
    add_executable(${_t} ${_web_sources})
    set_target_properties(${_t} PROPERTIES OUTPUT_NAME index)
    target_link_options(${_t} PRIVATE ${_page_link}
      "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--preload-file ${FF_FONT_FILE}@/fonts/DejaVuSans.ttf")
  else()
    set(_t flexfling_page_single)
    add_executable(${_t} EXCLUDE_FROM_ALL ${_web_sources})
    set_target_properties(${_t} PROPERTIES OUTPUT_NAME flexfling)
    target_link_options(${_t} PRIVATE ${_page_link} -sSINGLE_FILE=1
      "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--embed-file ${FF_FONT_FILE}@/fonts/DejaVuSans.ttf")
  endif()
  set_target_properties(${_t} PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${FF_WEB_PAGE_DIR}
    LINK_DEPENDS "${_here}/shell.html;${_here}/web-pre.js;${_web_content}")
  target_link_libraries(${_t} PRIVATE flexfling_app engine_audio_sdl engine_gl)
  add_dependencies(${_t} ff_font)
endforeach()
