// web_floor.cpp: the floor of the web game's start-up time: a program of the same toolchain and
// link settings as the game (emscripten's runtime, its OpenGL emulation, the file system) that
// does nothing but show one frame. bench/web_bench.js times the navigation to that frame beside
// the navigation to the game's first title-menu frame.
#include <GL/gl.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {
void Frame() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  static int frames = 0;
  // The frame drawn in the previous animation frame is on the screen now.
  if (++frames == 2) {
    EM_ASM(performance.mark('gorbulin-title'));
    emscripten_cancel_main_loop();
  }
}
}  // namespace

int main() {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = false;
  attributes.depth = false;
  attributes.antialias = false;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0) return 1;
  emscripten_webgl_make_context_current(context);
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
