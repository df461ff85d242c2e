// seed_look_xtest.cpp: with --seed, a game's first frame is the same picture in every run,
// however long the player stayed on the title and whatever the clock said: each run is a
// process of its own that plays the real game onto a window and reads back the framebuffer of
// the first play update.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "game/my_game.h"
#include "host/glfw_game.h"
#include "host/headless_game.h"
#include "host/input_device.h"
#include "kit/launch.h"
#include "kit/modes.h"
#include "render/graphics.h"
#include "render/graphics_device.h"

namespace {

namespace fs = std::filesystem;

struct Run {
  bool seedGiven;
  double clockStart;  // seconds on the host's clock when the game starts
  int titleUpdates;   // updates spent on the title before starting a game
  bool wander;        // moves the menu choice about first
};

// Plays one run in this process and writes the first play update's framebuffer to file.
// Returns a process exit status.
int PlayRun(const Run& run, const fs::path& file) {
  if (!glfwInit()) return 10;
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(640, 480, "seed look", nullptr, nullptr);
  if (!window) return 11;
  glfwMakeContextCurrent(window);
  glfwGraphicsSeq += 1;
  int fbw = 0, fbh = 0;
  glfwGetFramebufferSize(window, &fbw, &fbh);

  zolt::ZOLT_Launch.seedGiven = run.seedGiven;
  zolt::ZOLT_Launch.seed = 10410;
  zolt::ZOLT_Launch.scoreUrl = "";  // no score server
  auto* host = new ZuHeadlessGame;
  host->appDirectory = FromBytes(std::getenv("GORBULIN_BINARY_DIR"));
  host->SetDeviceSize(fbw, fbh);
  host->now = run.clockStart;
  std::make_shared<MyGame>()->New();
  host->StartGame();

  int updates = 0;
  // One loop pass: an update, then a render (a slightly uneven clock, as a real one is).
  auto pass = [&] {
    host->AdvanceTime(1.0 / 60 + (updates % 7) * 0.0004);
    host->UpdateGame();
    host->RenderGame();
    ++updates;
  };
  auto press = [&](int key) {
    host->KeyEvent(ZuGameEvent::KeyDown, key);
    for (int i = 0; i < 6; ++i) pass();
    host->KeyEvent(ZuGameEvent::KeyUp, key);
    for (int i = 0; i < 6; ++i) pass();
  };
  while (zolt::ZOLT_Loader != 0 && updates < 3000) pass();
  for (int i = 0; i < run.titleUpdates; ++i) pass();
  if (run.wander) {
    press(KEY_DOWN);
    press(KEY_DOWN);
    press(KEY_UP);
    press(KEY_UP);
  }
  press(KEY_ENTER);  // Start Game
  host->KeyEvent(ZuGameEvent::KeyDown, KEY_ENTER);  // Normal
  while (zolt::ZOLT_GameMode != 10 && updates < 6000) pass();
  if (zolt::ZOLT_GameMode != 10) return 12;
  pass();  // the first play update, and its frame

  std::vector<uint32_t> pixels(static_cast<size_t>(fbw) * fbh);
  graphics::device->ReadPixels(pixels.data(), 0, 0, fbw, fbh, 0, fbw);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 4));
  return 0;
}

std::string Frame(const Run& run, const std::string& name) {
  const fs::path file = fs::temp_directory_path() / ("seed_look_" + std::to_string(::getpid()) + "_" + name);
  const pid_t pid = fork();
  if (pid == 0) _exit(PlayRun(run, file));  // the run ends without tearing the game down
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": status " << status;
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  return bytes;
}

TEST(SeedLook, TheFirstPlayFrameIsTheSameInEveryRunWithASeed) {
  const std::string quick = Frame({true, 3.25, 20, false}, "quick");
  const std::string slow = Frame({true, 917.5, 400, true}, "slow");
  const std::string unseeded = Frame({false, 3.25, 20, false}, "unseeded");
  ASSERT_EQ(quick.size(), size_t{640} * 480 * 4);
  // The frame shows something: more than a handful of distinct colours.
  std::vector<uint32_t> colours;
  for (size_t i = 0; i < quick.size() && colours.size() < 50; i += 4 * 97) {
    uint32_t c = 0;
    std::memcpy(&c, quick.data() + i, 4);
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  }
  EXPECT_GE(colours.size(), 10u);
  EXPECT_TRUE(quick == slow) << "two runs with --seed 10410 drew different first frames";
  // Without a seed the stars, the tile set and the level come from the clock.
  EXPECT_FALSE(quick == unseeded);
}

}  // namespace
