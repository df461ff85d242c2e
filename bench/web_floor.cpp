// web_floor.cpp: the floor of the web game's start-up time: a program of the same toolchain and
// link settings as the game (emscripten's runtime, its OpenGL emulation, the file system) that
// does nothing but show one frame. bench/web_bench.js times the navigation to that frame beside
// the navigation to the game's first title-menu frame.
#include <GL/gl.h>
#include <emscripten.h>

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

extern "C" int floor_create_context();  // bench/web_floor.js

int main() {
  // The context as the game's page makes it (with the OpenGL emulation set up on it).
  if (!floor_create_context()) return 1;
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
