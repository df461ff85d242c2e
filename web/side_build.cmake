# side_build.cmake: the browser's game as a side build of a desktop configuration: emscripten's
# toolchain configures this source tree again into <build>/web (web/CMakeLists.txt), once, with
# the data folder this build generated. Its site is <build>/web/site; in a test configuration it
# also makes the unit tests that run under Node.js (tests/web/extra.cmake runs them and the
# browser tests).
include(ExternalProject)
find_file(GORBULIN_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
          PATHS /usr/share/emscripten/cmake/Modules/Platform NO_DEFAULT_PATH)
if(NOT GORBULIN_EMSCRIPTEN_TOOLCHAIN)
  message(FATAL_ERROR "GORBULIN_WEB needs Debian's emscripten: run tools/install-deps.sh --web")
endif()
# emcc runs parts of itself in Node.js with Debian's node-acorn, which a Node.js that is not
# Debian's finds only through NODE_PATH.
set(_node_path "NODE_PATH=/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  string(APPEND _node_path ":$ENV{NODE_PATH}")
endif()
set(GORBULIN_WEB_DIR ${PROJECT_BINARY_DIR}/web)
set(GORBULIN_WEB_SITE ${GORBULIN_WEB_DIR}/site)
ExternalProject_Add(gorbulin_web_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${GORBULIN_WEB_DIR}
  PREFIX ${PROJECT_BINARY_DIR}/web-stamps
  CMAKE_COMMAND ${CMAKE_COMMAND} -E env ${_node_path} ${CMAKE_COMMAND}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${GORBULIN_EMSCRIPTEN_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
             -DGORBULIN_DATA_SOURCE=${PROJECT_BINARY_DIR}/data -DGORBULIN_WERROR=${GORBULIN_WERROR}
             -DGORBULIN_WEB_TESTS=${GORBULIN_TESTS} -DGORBULIN_WEB_BENCH=${GORBULIN_BENCH}
             -DGORBULIN_NATIVE_BINARY_DIR=${PROJECT_BINARY_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} -E env ${_node_path} ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel 2
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  DEPENDS gorbulin_data)
# The target the README's command builds: the game's site, ready for gorbulin-scores --web.
add_custom_target(gorbulin_web DEPENDS gorbulin_web_build)
