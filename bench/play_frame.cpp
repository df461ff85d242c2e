// play_frame.cpp: the time of one update plus one render on the busiest scene of play
// (heavy_scene.h), through the real host, kit and renderer, with the game's pictures loaded. The
// same source runs on the desktop in a GLFW window (xvfb-run -a build/bench/play_frame DATA_PARENT)
// and in a browser, where the web build makes it a page of the benchmark site (bench/web_bench.js
// runs both). A frame's time ends with a one-pixel read, which waits until the drawing is done.
// It prints the median and the mean of 600 frames, after 120 to warm up.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "game/my_game.h"
#include "heavy_scene.h"
#include "host/files.h"
#include "kit/launch.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "host/web_game.h"
extern "C" void gorbulin_web_mark(const char* name);
#else
#include <GLFW/glfw3.h>

#include "host/glfw_game.h"
#endif

namespace {

constexpr int kWarmUp = 120;
constexpr int kFrames = 600;

std::vector<double> g_times;    // update plus render, milliseconds
std::vector<double> g_updates;  // the update alone
int g_frame = 0;
bool g_sceneReady = false;
int g_enemies = 0;

double NowMs() {
#ifdef __EMSCRIPTEN__
  return emscripten_get_now();
#else
  return glfwGetTime() * 1000;
#endif
}

double Median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void Report() {
  std::vector<double> t = g_times;
  std::sort(t.begin(), t.end());
  const double mean = std::accumulate(t.begin(), t.end(), 0.0) / static_cast<double>(t.size());
  std::printf("play_frame: update + render on the heaviest play scene (%d enemies, 250 particles): median %.3f ms, "
              "mean %.3f ms, 90th percentile %.3f ms over %zu frames (the update alone: median %.3f ms)\n",
              g_enemies, t[t.size() / 2], mean, t[t.size() * 9 / 10], t.size(), Median(g_updates));
  std::fflush(stdout);
}

// One frame; false once the last has been timed. Until the loading screen has loaded every
// picture the game runs as it starts; then the scene is set up and the frames are timed.
bool Frame(ZuGame& host, MyGame& game) {
  if (!g_sceneReady) {
    host.UpdateGame();
    host.RenderGame();
    if (zolt::ZOLT_Loader == 0) {
      g_enemies = bench::SetUpHeavyPlay(game);
      g_sceneReady = true;
    }
    return true;
  }
  bench::KeepHeavyPlayGoing();
  const double start = NowMs();
  host.UpdateGame();
  const double updated = NowMs();
  host.RenderGame();
  unsigned char pixel[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  const double end = NowMs();
  if (g_frame >= kWarmUp) {
    g_times.push_back(end - start);
    g_updates.push_back(updated - start);
  }
  return ++g_frame < kWarmUp + kFrames;
}

std::shared_ptr<MyGame> g_game;

}  // namespace

#ifdef __EMSCRIPTEN__

namespace {
ZuWebGame* g_host = nullptr;
bool g_done = false;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void gorbulin_web_frame_step() {
  if (g_done || !g_host) return;
  if (!Frame(*g_host, *g_game)) {
    g_done = true;
    Report();
    gorbulin_web_mark("gorbulin-bench-done");
  }
}

int main() {
  zolt::ZOLT_Launch.scoreUrl = std::string();  // nothing is sent
  g_host = new ZuWebGame;
  g_game = std::make_shared<MyGame>();
  g_game->New();
  return g_host->Start() ? 0 : 1;
}

#else

namespace {
// The GLFW host with the data folder of a given build.
class FrameHost : public ZuGlfwGame {
 public:
  explicit FrameHost(String dataParent) : dataParent_(std::move(dataParent)) {}
  String PathToFilePath(const String& path) override { return MapResourcePath(path, dataParent_); }

 private:
  String dataParent_;
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: play_frame DATA_PARENT   (the build folder that holds data/; needs a display)\n", stderr);
    return 2;
  }
  zolt::ZOLT_Launch.scoreUrl = std::string();
  if (!glfwInit()) {
    std::fputs("play_frame: no display\n", stderr);
    return 1;
  }
  auto* host = new FrameHost(FromBytes(argv[1]));
  g_game = std::make_shared<MyGame>();
  g_game->New();
  host->SetSwapInterval(0);
  host->SetDeviceWindow(800, 600, kWindowResizable | kWindowDecorated);
  host->StartGame();
  while (Frame(*host, *g_game)) {
    host->SwapBuffers();
    glfwPollEvents();
  }
  Report();
  glfwTerminate();
  return 0;
}

#endif
