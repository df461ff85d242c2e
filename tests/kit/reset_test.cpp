// reset_test.cpp: the kit's reset. A kit that has run its screens, loaded pictures, kept a
// profile and been given the game's settings behaves, once reset, update for update as the kit
// of a process that has just started: the same script gives the same fingerprint in both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "kit/frame.h"
#include "kit/menu.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/random.h"
#include "kit/reset.h"
#include "kit/screens/credits.h"
#include "kit/screens/main_menu.h"
#include "kit/screens/name_entry.h"
#include "kit/screens/options.h"
#include "kit/screens/pause_menu.h"
#include "kit/screens/scoreboard.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "kit_support.h"

using namespace zolt;

namespace {

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  void Float(float f) { Bytes(&f, sizeof f); }
  void Text(const String& s) {
    Int(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size() * sizeof(char16_t));
  }
};

std::vector<int> sounds;

// The one host of this process, as the game has one.
ZuHeadlessGame& Host() {
  static ZuHeadlessGame* host = new ZuHeadlessGame();
  return *host;
}

// Something for the dirtying run to leave behind in the publishing step.
void StrayParticles() { Rect(1, 1, 2, 2, 0, 0); }

// Runs the kit's screens for 420 updates on fresh devices, with input that `variant` chooses,
// and returns a fingerprint of all it shows: the records every update publishes, what every
// fifth render hands the graphics device, the frame statistics, the sounds, requests, random
// draws and the profile.
// Variant 0 is the script compared; variant 1 first gives the kit other settings, pictures and
// hooks, and works it with other input.
std::string Script(int variant) {
  Fnv f;
  ZuHeadlessGame& host = Host();
  app::_game = &host;
  host.now = 0;
  host.SetDeviceSize(variant == 0 ? 800 : 1000, 600);
  app::ValidateDeviceWindow(false);
  auto input = std::make_shared<InputDevice>();
  input::SetInputDevice(input);
  auto gfx = std::make_shared<kittest::RecordingGraphics>();
  graphics::SetGraphicsDevice(gfx);
  sounds.clear();
  PlaySFXObserver = [](int slot) { sounds.push_back(slot); };
  static Fnv* requests = nullptr;
  requests = &f;
  ZOLT_OpenRequest = [](const String& address) { requests->Text(address); };
  if (variant == 1) {
    SetGameNumber(527);
    SetKeyword(S("left behind"));
    AllowName(1);
    ShowQuitButton(1);
    MixControls(0);
    ParticlesHook = StrayParticles;
    for (int slot : {5, 70, 81, 90, 95}) LoadImg(slot, S("x"), 32, 32, 4);
    LoadFont(99, S("font"));
    SetDefaults();
    SetSet(MusicVolume, 3);
    EnterScore(1234, 7);
    AddCredit(S("Left"), S("behind"), String(), String(), String());
    Reseed(99);
    // A sound left in a slot would play in the next run; a new kit has none.
    ZOLT_SFX[6] = std::make_shared<Sound>();
  }

  const String difficulties[] = {S("Easy"), S("Normal"), S("Hard")};
  // Keys pressed in turn, each held for three updates and let go for three.
  const std::array<int, 6> keys = {KEY_DOWN, KEY_ENTER, KEY_RIGHT, KEY_UP, KEY_LEFT, KEY_ESCAPE};
  for (int step = 0; step < 420; ++step) {
    host.AdvanceTime(1.0 / 60);
    input->keyDown.fill(false);
    if (step % 6 < 3) input->keyDown[keys[(step / 6 + variant) % keys.size()]] = true;
    // A touch that wanders over the screens every so often.
    const bool touching = (step + 7 * variant) % 23 < 4;
    input->keyDown[KEY_TOUCH0] = touching;
    input->touchX[0] = input->mouseX = static_cast<float>((step * 37 + 100 * variant) % 800);
    input->touchY[0] = input->mouseY = static_cast<float>((step * 53) % 600);
    // A second finger, only in the dirtying run: its slot keeps the last place it touched.
    input->keyDown[KEY_TOUCH0 + 3] = variant == 1 && step % 50 < 5;
    input->touchX[3] = 700;
    input->touchY[3] = 500;

    Sprtup = 0;
    ResetDraw();
    UpdateWorld();
    switch (step / 60) {
      case 0: Menu_A_Plus(); break;
      case 1: f.Int(Menu_Basic(difficulties)); break;
      case 2:
        ZOLT_OptCred = 1;
        Options(0);
        break;
      case 3:
        ZOLT_OptCred = 2;
        Credits(0);
        break;
      case 4:
        ZOLT_OptCred = 3;
        EnterName(0);
        break;
      case 5:
        ZOLT_Paused = 1;
        Pause_Menu();
        break;
      default: Draw_Scoreboard(100, 200, 0, 0); break;
    }
    f.Int(ZOLT_OptCred);
    f.Text(StatisticsText());
    Buffer();
    f.Int(Bufferup);
    f.Bytes(ZOLT_Buffer.data(), sizeof(float) * kRecordFloats * static_cast<size_t>(Bufferup));
    if (step % 5 == 0) {
      gfx->ops.clear();
      gfx->BeginRender();
      graphics::BeginRender();
      RenderWorld(0);
      graphics::EndRender();
      gfx->EndRender();
      for (const kittest::DrawOp& op : gfx->ops) {
        f.Bytes(op.op.data(), op.op.size());
        for (float v : op.args) f.Float(v);
        for (float v : {op.r, op.g, op.b, op.alpha, op.ix, op.iy, op.jx, op.jy, op.tx, op.ty}) f.Float(v);
      }
    }
    input->EndUpdate();
    input->keyHit.fill(0);
    input->keyHitPut = 0;
  }
  for (int s : sounds) f.Int(s);
  for (const auto& sound : ZOLT_SFX) f.Int(sound != nullptr);
  for (float v : ZOLT_Touch) f.Float(v);
  for (int i = 0; i < 5; ++i) f.Float(Rnd());
  SendScores(0);
  f.Text(Scramble(S("the same table")));
  f.Text(MyName());
  f.Text(ProfileText());
  f.Text(StatisticsText());

  graphics::SetGraphicsDevice(nullptr);
  input::SetInputDevice(nullptr);
  PlaySFXObserver = nullptr;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(f.h));
  return hex;
}

// The screens save the profile in the working directory: a folder of the test's own.
class Scratch {
 public:
  Scratch() : home_(std::filesystem::current_path()) {
    dir_ = std::filesystem::temp_directory_path() / ("gorbulin_reset_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~Scratch() {
    std::filesystem::current_path(home_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::filesystem::path home_, dir_;
};

// Run by the test below in a process of its own, where the kit is as the process started.
TEST(ResetKitFresh, DISABLED_PrintsTheFingerprintOfANewKit) {
  Scratch scratch;
  std::printf("fingerprint %s\n", Script(0).c_str());
}

// The fingerprint of the script in a new process of this program.
std::string FreshFingerprint() {
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                              "' --gtest_also_run_disabled_tests "
                              "--gtest_filter=ResetKitFresh.DISABLED_PrintsTheFingerprintOfANewKit 2>&1";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return "no child";
  std::string out;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, child)) > 0) out.append(chunk, n);
  pclose(child);
  const size_t at = out.find("fingerprint ");
  return at == std::string::npos ? "no fingerprint in: " + out.substr(0, 2000) : out.substr(at + 12, 16);
}

TEST(ResetKit, AResetKitBehavesAsANewOne) {
  const std::string fresh = FreshFingerprint();
  ASSERT_EQ(fresh.size(), 16u) << fresh;
  EXPECT_EQ(FreshFingerprint(), fresh);  // the script itself gives one fingerprint

  Scratch scratch;
  const std::string used = Script(1);
  EXPECT_NE(used, fresh);
  zolt::ResetKit();
  EXPECT_EQ(Script(0), fresh);
}

}  // namespace
