# The game's page: build/web/index.html with index.js, index.wasm and index.data (the content
# folder at /content and the font at /fonts), from app/web/*.cpp over the app's headless half,
# the GL backend and SDL2_mixer. `flexfling_page_single` (built only when asked for) packs
# the same page into one self-contained HTML file, build/web/flexfling.html: script, wasm and
# content compressed inside it, the form ad networks and portals take.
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

# The font, cut down to the characters the content and the code can show (app/web/subset-font.py):
# about 40 KB instead of 760.
file(GLOB_RECURSE _text_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h
  ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/app/*.h ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.h)
set(_web_font ${CMAKE_BINARY_DIR}/web-font/DejaVuSans.ttf)
add_custom_command(OUTPUT ${_web_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-font
  COMMAND /usr/bin/python3 ${_here}/subset-font.py ${FF_FONT_FILE} ${_web_font}
    ${CMAKE_SOURCE_DIR}/content ${CMAKE_SOURCE_DIR}/game ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/engine
  DEPENDS ff_font ${FF_FONT_FILE} ${_here}/subset-font.py ${_web_content} ${_text_sources}
  COMMENT "Cutting the font down to the game's characters" VERBATIM)
add_custom_target(ff_web_font DEPENDS ${_web_font})

add_executable(flexfling_page ${_web_sources})
set_target_properties(flexfling_page PROPERTIES OUTPUT_NAME index SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${FF_WEB_PAGE_DIR}
  LINK_DEPENDS "${_here}/shell.html;${_here}/web-pre.js;${_web_content};${_web_font}")
# Linked for size (-Oz: binaryen's size passes over the -O2 objects): 15 % less wasm than -O2,
# and no slower (the start screen in headless Chromium, three turns each: 17.3-18.8 frames a
# second at -O2, 18.8-20.5 at -Oz; SwiftShader's drawing dominates).
target_link_options(flexfling_page PRIVATE ${_page_link} -Oz
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--preload-file ${_web_font}@/fonts/DejaVuSans.ttf")
target_link_libraries(flexfling_page PRIVATE flexfling_app engine_audio_sdl engine_gl)
add_dependencies(flexfling_page ff_web_font)

# The single file packs the page's own outputs (app/web/pack-single-file.js): no second link.
add_custom_command(OUTPUT ${FF_WEB_PAGE_DIR}/flexfling.html
  COMMAND node ${_here}/pack-single-file.js ${FF_WEB_PAGE_DIR} ${FF_WEB_PAGE_DIR}/flexfling.html
  DEPENDS flexfling_page ${_here}/pack-single-file.js
  COMMENT "Packing the page into build/web/flexfling.html" VERBATIM)
add_custom_target(flexfling_page_single DEPENDS ${FF_WEB_PAGE_DIR}/flexfling.html)
