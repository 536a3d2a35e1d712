# The browser build: the game library of the top CMakeLists.txt (the same sources, flags and
# assets), compiled by Debian's Emscripten when the tree is configured with emcmake (`make web`
# does, into build-web/). What a player downloads goes to page/, the replay in the browser to
# replay/, the cost measurement's build to measure/. The browser's own files stay in web/.

# The browser's SDL 1.2, image, mixer and font libraries are Emscripten's own: nothing to find.
# -O2 and no debug information whatever the build type: the .wasm is what a player downloads.
# -Oz makes it a seventh smaller (82 KB on the wire rather than 92, the slow link's first frame
# 0.08 s sooner), but a two-player game at level 6 then costs a tenth more CPU, over its goal
# (WEB_OPT_LEVEL=-Oz builds it so).
set(WEB_OPT_LEVEL "-O2" CACHE STRING "The browser build's optimisation level")
set(CMAKE_CXX_FLAGS_RELEASE "${WEB_OPT_LEVEL}")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${WEB_OPT_LEVEL}")
add_link_options(${WEB_OPT_LEVEL})

add_library(nubelora_game STATIC ${GAME_SOURCES})
target_include_directories(nubelora_game PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(nubelora_game PRIVATE NUBELORA_VERSION="${NUBELORA_VERSION}")

set(PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)

# The sounds and the song are fetched by the page once the menu is drawn (index.html names them
# too): the menu needs none of them, and a browser plays nothing before the player's first key.
set(LATE_FILES background_song.mp3 interface_sound1.wav interface_sound2.wav
  interface_sound3.wav ouch.wav ambience.ogg)
# The pictures the menu's first frame does not draw come after it too, first (a game and the table
# wait for them): the catalogue marks them (afterFirstFrame rows of kCatalogue,
# src/media/assets.cpp), and the page (index.html's PICTURES) and the browser tests
# (late-pictures.txt) are given that list.
set(CATALOGUE_SOURCE ${CMAKE_SOURCE_DIR}/src/media/assets.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CATALOGUE_SOURCE})
file(READ ${CATALOGUE_SOURCE} CATALOGUE)
string(REGEX MATCHALL "afterFirstFrame\\([ \n]*(picture|copy)\\([^\"]*\"[^\"]+\"" LATE_ROWS
  "${CATALOGUE}")
set(LATE_PICTURES)
foreach(row ${LATE_ROWS})
  string(REGEX REPLACE ".*\"([^\"]+)\"$" "\\1" picture "${row}")
  list(APPEND LATE_PICTURES ${picture})
endforeach()
list(REMOVE_DUPLICATES LATE_PICTURES)
if(NOT LATE_PICTURES)
  message(FATAL_ERROR "no picture marked afterFirstFrame in ${CATALOGUE_SOURCE}")
endif()
list(JOIN LATE_PICTURES "\", \"" LATE_PICTURE_LIST)
set(LATE_PICTURE_LIST "\"${LATE_PICTURE_LIST}\"")
# The world table the page sends its scores to, given when the build is configured (`make web-dist
# WORLD_TABLE=https://...`); without one the page never talks to any server. It is written into
# the page's script, so only a plain http or https address is taken.
set(WORLD_TABLE "" CACHE STRING "The world table's address the page sends its scores to; empty for none")
string(REGEX REPLACE "/+$" "" WORLD_TABLE_ADDRESS "${WORLD_TABLE}")
if(WORLD_TABLE_ADDRESS AND NOT WORLD_TABLE_ADDRESS MATCHES
    "^https?://([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]+)?(/[A-Za-z0-9._~%/-]*)?$")
  message(FATAL_ERROR "WORLD_TABLE must be a plain http:// or https:// address (a host, a port, a "
    "path; no user name, query or fragment): ${WORLD_TABLE}")
endif()
configure_file(${WEB_DIR}/index.html ${CMAKE_BINARY_DIR}/index.html @ONLY)
list(JOIN LATE_PICTURES "\n" LATE_PICTURE_LINES)
file(WRITE ${CMAKE_BINARY_DIR}/late-pictures.txt "${LATE_PICTURE_LINES}\n")

# The pictures travel as lossless WebP files of their own (web/pictures.py), which the browser
# decodes: the page hands the game each decoded picture under its PNG's name. The font comes as a
# file of its own too, which the browser registers; the sounds and the song are written into data/
# as they come. So the game has no packed data to wait for: it starts once the page has the font
# and the menu's pictures (INVOKE_RUN=0). The table lives in IndexedDB.
set(GAME_LINK_OPTIONS -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0
  "-sEXPORTED_RUNTIME_METHODS=callMain,FS,IDBFS,addRunDependency,removeRunDependency"
  -lidbfs.js)

# One game page in a folder: the game as nubelora.js, the page, the pictures, the late files and the
# icons.
function(add_game_page target folder)
  add_executable(${target} ${CMAKE_SOURCE_DIR}/src/app/main.cpp ${ARGN})
  target_link_libraries(${target} PRIVATE nubelora_game)
  target_link_options(${target} PRIVATE ${GAME_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME nubelora
    RUNTIME_OUTPUT_DIRECTORY ${folder})
  add_dependencies(${target} assets)
  set(outputs ${folder}/font.ttf)
  add_custom_command(OUTPUT ${folder}/font.ttf
    COMMAND ${CMAKE_COMMAND} -E copy "${DATA_DIR}/Funny Pages.ttf" ${folder}/font.ttf
    DEPENDS ${DATA_DIR}/.stamp VERBATIM)
  foreach(file ${LATE_FILES})
    list(APPEND outputs ${folder}/${file})
    add_custom_command(OUTPUT ${folder}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${DATA_DIR}/${file} ${folder}/${file}
      DEPENDS ${DATA_DIR}/.stamp VERBATIM)
  endforeach()
  set(pictures)
  foreach(picture background buttonSheet character character1 coin heart menu_background object
      ourface title)
    list(APPEND pictures ${folder}/${picture}.webp)
  endforeach()
  # The page comes with them: it is told which pictures come without their dither.
  add_custom_command(OUTPUT ${pictures} ${folder}/index.html
    COMMAND /usr/bin/python3 ${WEB_DIR}/pictures.py ${DATA_DIR} ${folder} ${CMAKE_BINARY_DIR}/index.html
    DEPENDS ${DATA_DIR}/.stamp ${WEB_DIR}/pictures.py ${CMAKE_BINARY_DIR}/index.html
      ${CMAKE_SOURCE_DIR}/assets/art_scenes.py ${CMAKE_SOURCE_DIR}/assets/shapes.py VERBATIM)
  set(icons ${folder}/favicon.png ${folder}/icon-192.png ${folder}/icon-512.png)
  add_custom_command(OUTPUT ${icons}
    COMMAND /usr/bin/python3 ${WEB_DIR}/icons.py ${DATA_DIR}/icon.bmp ${folder}
    DEPENDS ${DATA_DIR}/.stamp ${WEB_DIR}/icons.py VERBATIM)
  add_custom_target(${target}_files DEPENDS ${outputs} ${pictures} ${icons})
  add_dependencies(${target} ${target}_files)
endfunction()

add_game_page(nubelora ${PAGE_DIR})

# The folder to upload, build-web/dist/, and its zip: only what a player downloads, hashed names.
add_custom_target(dist
  COMMAND /usr/bin/python3 ${WEB_DIR}/dist.py --page ${PAGE_DIR} --out ${CMAKE_BINARY_DIR}
  DEPENDS ${WEB_DIR}/dist.py ${WEB_DIR}/sw.js ${WEB_DIR}/manifest.webmanifest VERBATIM)
add_dependencies(dist nubelora)

# The replay in the browser: the desktop's scripted run, compiled with the test framework from
# Debian's googletest sources, on the browser's side of the seam. Its state digests must be the
# desktop's recorded ones; its screens are compared and the differences told. The recorded games
# play back there too: the scripted run's, and the real game's kept ones to their digests.
set(GTEST_DIR /usr/src/googletest/googletest)
add_library(web_gtest STATIC EXCLUDE_FROM_ALL ${GTEST_DIR}/src/gtest-all.cc
  ${GTEST_DIR}/src/gtest_main.cc)
target_include_directories(web_gtest PUBLIC ${GTEST_DIR}/include PRIVATE ${GTEST_DIR})
target_compile_definitions(web_gtest PUBLIC GTEST_HAS_PTHREAD=0)

set(REPLAY_DIR ${CMAKE_BINARY_DIR}/replay)
add_executable(replay_tests EXCLUDE_FROM_ALL
  ${CMAKE_SOURCE_DIR}/tests/replay/replayTest.cpp ${CMAKE_SOURCE_DIR}/tests/replay/gameDigest.cpp
  ${CMAKE_SOURCE_DIR}/tests/replay/replayPlayer.cpp
  ${CMAKE_SOURCE_DIR}/tests/replay/recordedGameTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/replay/digestPlatformWeb.cpp
  ${CMAKE_SOURCE_DIR}/tests/replay/dataManifest.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/testSupport.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/testData.cpp)
target_include_directories(replay_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(replay_tests PRIVATE NUBELORA_DATA_DIR="/data"
  NUBELORA_BINARY="/nubelora" NUBELORA_REPLAY_DIGESTS="/digests"
  NUBELORA_REPLAY_RECORDINGS="/recordings")
target_link_libraries(replay_tests PRIVATE nubelora_game web_gtest)
# The run finishes inside main: the runtime ends with it and tells the page its result.
file(GLOB REPLAY_DIGESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/replay/digests/*
  ${CMAKE_SOURCE_DIR}/tests/replay/recordings/*)
# Emscripten 3.1.6 drops the exports its image loader calls by name (the decoder, malloc, free)
# at -Os and -Oz: the first IMG_Load would throw and end the run with 1. They are named here.
target_link_options(replay_tests PRIVATE -sSTB_IMAGE=1 -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1 "-sEXPORTED_RUNTIME_METHODS=callMain,FS"
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_stbi_load,_stbi_load_from_memory,_stbi_image_free"
  "SHELL:--preload-file ${DATA_DIR}@/data" "SHELL:--exclude-file '*/.stamp'"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/replay/digests@/digests"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/replay/recordings@/recordings")
set_target_properties(replay_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${REPLAY_DIR}
  LINK_DEPENDS "${DATA_DIR}/.stamp;${REPLAY_DIGESTS}")
add_dependencies(replay_tests assets)
add_custom_command(OUTPUT ${REPLAY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/tests/replay.html ${REPLAY_DIR}/index.html
  DEPENDS ${WEB_DIR}/tests/replay.html VERBATIM)
add_custom_target(replay DEPENDS replay_tests ${REPLAY_DIR}/index.html)

# The cost measurement's build: the same game and page, plus hooks that hold a two-player game at
# a speed level. It lives in measure/, beside page/: what `make web-play` serves and a player
# loads never has them.
add_game_page(nubelora_measure ${CMAKE_BINARY_DIR}/measure ${WEB_DIR}/tests/measureHooks.cpp)
set_target_properties(nubelora_measure nubelora_measure_files PROPERTIES EXCLUDE_FROM_ALL ON)
add_custom_target(measure DEPENDS nubelora_measure)
