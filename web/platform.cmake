# platform.cmake: what the web build (a configuration made with emscripten's toolchain file) has
# in place of the desktop's system libraries. Everything comes with Debian's emscripten package
# (its GLFW-free HTML5 and WebGL libraries, OpenGL 1.x emulation, OpenAL on Web Audio, the
# memory file system) or from Debian's libstb-dev headers; nothing is downloaded.

# Desktop files that have no place in a browser: the GLFW window, sockets and their worker
# threads, the socket HTTP client and the libvorbisfile decoder. Their web_*.cpp neighbours take
# their part.
set(GORBULIN_DESKTOP_ONLY ".*/(glfw_game|socket|async_queue|http_request|ogg_vorbisfile)\\.cpp$")

# stb_image and stb_vorbis from Debian's headers, through a folder of their own: /usr/include
# itself must never reach em++ (glibc's headers would shadow emscripten's).
set(_stb ${PROJECT_BINARY_DIR}/web-include/stb)
file(MAKE_DIRECTORY ${_stb})
foreach(_h stb_image.h stb_vorbis.h)
  if(NOT EXISTS /usr/include/stb/${_h})
    message(FATAL_ERROR "/usr/include/stb/${_h} is missing: run tools/install-deps.sh --web")
  endif()
  file(CREATE_LINK /usr/include/stb/${_h} ${_stb}/${_h} SYMBOLIC)
endforeach()
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/web-include)

# OpenGL 1.x through emscripten's emulation on WebGL 1 (the renderer uses the fixed-function
# pipeline only, which lets the emulation skip what shaders would need); OpenAL on Web Audio.
# GLFW and threads are not used in a browser.
add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_options(OpenGL::GL INTERFACE -sLEGACY_GL_EMULATION=1 -sGL_FFP_ONLY=1 -lGL)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_options(PkgConfig::OPENAL INTERFACE -lopenal)
add_library(PkgConfig::GLFW INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# emcc runs parts of itself in Node.js and needs Debian's node-acorn, which a Node.js that is
# not Debian's does not search for (web/CMakeLists.txt and the side build set NODE_PATH).
