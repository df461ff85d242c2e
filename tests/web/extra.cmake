# The game in a browser (web/): the web build's unit tests under Node.js, and the browser tests,
# which drive Debian's chromium (headless, software WebGL) with puppeteer-core against a real
# gorbulin-scores --web on loopback. The web side build (web/side_build.cmake) is made once;
# every test here uses its output.
if(NOT GORBULIN_WEB)
  return()
endif()
find_program(NODE node REQUIRED)
find_program(CHROMIUM chromium REQUIRED)
set(GORBULIN_NODE_MODULES /usr/local/lib/gorbulin-tests/node_modules CACHE PATH
    "Where tools/install-deps.sh --test installs puppeteer-core for the browser tests")

# --- Unit tests compiled by emscripten, run by Node.js ---
# Node.js 18 and later bring a fetch() that emscripten 3.1.6's loader would take for a browser's.
include(${PROJECT_SOURCE_DIR}/web/node_tests.cmake)
foreach(_test ${GORBULIN_NODE_TESTS})
  string(REPLACE "/" "_" _exe ${_test})
  set(_filter)
  if(DEFINED GORBULIN_NODE_FILTER_${_exe})
    set(_filter --gtest_filter=${GORBULIN_NODE_FILTER_${_exe}})
  endif()
  # Each in a folder of its own: tests write files (a profile) where they run.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/web-tests/${_exe})
  add_test(NAME web_node_${_exe}
           COMMAND ${NODE} --no-experimental-fetch ${GORBULIN_WEB_DIR}/web/node_${_exe}.js ${_filter}
           WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/web-tests/${_exe})
  set_tests_properties(web_node_${_exe} PROPERTIES TIMEOUT 300)
endforeach()

# --- Browser tests ---
set(_browser_env
    "NODE_PATH=${GORBULIN_NODE_MODULES}"
    "GORBULIN_SCORES=$<TARGET_FILE:gorbulin-scores>"
    "GORBULIN_WEB_SITE=${GORBULIN_WEB_SITE}"
    "GORBULIN_CHROMIUM=${CHROMIUM}"
    "GORBULIN_GAME=$<TARGET_FILE:gorbulin>"
    "GORBULIN_PROFILE_DUMP=$<TARGET_FILE:profile_dump>"
    "GORBULIN_LEVEL_TOOL=$<TARGET_FILE:gorbulin-level>"
    "GORBULIN_JOURNAL_CORPUS=${PROJECT_SOURCE_DIR}/tests/game/corpus/game"
    # The seed corpus's sessions that this game replays as recorded. session-easy-goal.jrnl
    # was recorded before a click in play rolled the blob; it clicks there, so only a lenient
    # replay (the fuzz target's) still takes it.
    "GORBULIN_JOURNALS=session-credits-pause.jrnl:session-seed-10410.jrnl:session-short.jrnl"
    "GORBULIN_MENU_FRAME=$<TARGET_FILE:web_menu_frame>"
    "GORBULIN_DATA_PARENT=${PROJECT_BINARY_DIR}"
    "XVFB_RUN=${XVFB_RUN}"
    "ALSOFT_DRIVERS=null"
    "ASAN_OPTIONS=detect_leaks=0")

# The desktop's frame at a given update, for comparing the browser's title menu with it.
add_executable(web_menu_frame ${CMAKE_CURRENT_LIST_DIR}/menu_frame.cpp)
target_link_libraries(web_menu_frame PRIVATE gorbulin_game)

file(GLOB _browser_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.js)
foreach(_script ${_browser_tests})
  get_filename_component(_name ${_script} NAME_WE)
  add_test(NAME web_${_name} COMMAND ${NODE} ${_script})
  # One browser at a time (each runs a game and a server; two would fight over two cores), and
  # none while a window test holds Xvfb (the title test starts one of its own).
  set_tests_properties(web_${_name} PROPERTIES ENVIRONMENT "${_browser_env}" TIMEOUT 600
                       RESOURCE_LOCK "chromium;xvfb")
endforeach()
