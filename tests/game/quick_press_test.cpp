// quick_press_test.cpp: presses, clicks and taps that begin and end between two updates, sent
// through the host's input events as a window delivers them: on every screen they act exactly
// once, held ones act as they always did, and a held click does only what a press lock allows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game_harness.h"
#include "kit/screens/credits.h"
#include "kit/menu.h"
#include "kit/screens/name_entry.h"
#include "kit/screens/options.h"
#include "kit/screens/pause_menu.h"
#include "kit/profile.h"
#include "kit/text.h"

using namespace harness;
using game::world;

namespace {

// Ways a key or button is worked between updates: 0 is a tap (pressed and released before the
// next update), n > 0 holds it down through n updates.
constexpr int kTap = 0;

class QuickPressTest : public ::testing::Test {
 public:  // the case tables reach the screens through the fixture
  Harness& h = Harness::Get();

  void SetUp() override {
    // Leaving the options and ending a game save the profile in the working directory.
    home_ = std::filesystem::current_path();
    scratch_ = std::filesystem::temp_directory_path() / ("gorbulin_quick_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_);
    std::filesystem::current_path(scratch_);
    ReleaseEverything();
    ResetToPlay();
    zolt::paused = zolt::PauseToy{};
    zolt::ZOLT_MenuPos.fill(0);
    zolt::ZOLT_Scale = 1;
    zolt::ZOLT_Font = 99;
    zolt::ZOLT_ImgD[99] = 128;
    zolt::ZOLT_ImgD[90] = 16;
    zolt::ZOLT_ImgW[90] = 128;
    zolt::HasQuit = 1;
    zolt::ZOLT_AllowName = 1;
  }
  void TearDown() override {
    ReleaseEverything();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(scratch_);
  }

  // Lets go of every key and button through the device, so that no press lingers.
  void ReleaseEverything() {
    for (int key = 1; key < 512; ++key) {
      if (input::device->keyDown[key]) h.host->KeyEvent(ZuGameEvent::KeyUp, key);
    }
    input::device->keyHit.fill(0);
    input::device->keyHitPut = 0;
  }

  // A key pressed and let go as `how` says; the updates it is held through run here.
  void Key(int key, int how) {
    h.host->KeyEvent(ZuGameEvent::KeyDown, key);
    if (how == kTap) {
      h.host->KeyEvent(ZuGameEvent::KeyUp, key);
      h.Update();
    } else {
      h.Update(how);
      h.host->KeyEvent(ZuGameEvent::KeyUp, key);
    }
  }
  // A left click at (x, y) in device pixels, worked as `how` says.
  void Click(float x, float y, int how) {
    h.host->MouseEvent(ZuGameEvent::MouseMove, -1, x, y);
    h.host->MouseEvent(ZuGameEvent::MouseDown, 0, x, y);
    if (how == kTap) {
      h.host->MouseEvent(ZuGameEvent::MouseUp, 0, x, y);
      h.Update();
    } else {
      h.Update(how);
      h.host->MouseEvent(ZuGameEvent::MouseUp, 0, x, y);
    }
  }

  // Events that all arrive while the game renders one slow frame, handed over by the loop as
  // the window host does: the pass runs `updates` catch-up updates (1 to 4), then passes that
  // keep up follow until the queue is empty and the screens have settled.
  void Burst(const std::function<void(ZuLoopGame&)>& post, int updates) {
    ZuHeadlessGame& host = *h.host;
    host.SetUpdateRate(60);
    host.LoopPass();  // a fresh schedule: the next update is 1/60 s ahead
    host.onEvents = [&] {
      post(host);
      host.AdvanceTime(updates / 60.0 + 0.005);
    };
    host.LoopPass();
    host.onEvents = nullptr;
    for (int i = 0; i < 100 && host.QueuedEvents() > 0; ++i) host.LoopPass();
    for (int i = 0; i < 5; ++i) host.LoopPass();
  }

  // --- The screens, each at rest with nothing held and no press locked ---
  void Title(int shown) {
    zolt::kdis.fill(0);
    zolt::mdis.fill(0);
    zolt::ZOLT_ImgD[68] = 4;
    zolt::ZOLT_ImgD[69] = zolt::ZOLT_ImgD[82] = zolt::ZOLT_ImgD[74] = 1;
    zolt::ZOLT_GameMode = 0;
    zolt::ZOLT_MenuPos[zolt::MenuShown] = shown;
    zolt::ZOLT_MenuPos[zolt::MenuMainPick] = 0;
    zolt::ZOLT_MenuPos[zolt::MenuLevelPick] = 1;
    zolt::ZOLT_MenuPos[zolt::MenuIntro] = 140;
    h.Update();
  }
  void Overlay(int code) {
    Title(1);
    zolt::ZOLT_OptCred = code;
    if (code == 1) {  // the options list settled with its first row at y 128
      zolt::ZOLT_MenuPos[zolt::kOptScrollTarget] = 128;
      zolt::ZOLT_MenuPos[zolt::kOptScrollPosition] = 128;
      zolt::ZOLT_MenuPos[zolt::kOptSelectedRow] = 0;
    }
    if (code == 2) zolt::ZOLT_CredTickA = zolt::ZOLT_CredTickB = 0;
    if (code == 3) zolt::ZOLT_MenuPos[zolt::MenuCursor] = 0;
    h.Update(2);
  }
  void Play() {
    ReferenceLevel(*h.game);
    DisableEnemies();
    game::CellAt(17, 19).CellType = game::kFloor;  // right rolls one cell into a wall
    game::CellAt(18, 19).CellType = game::kWall;
  }
  void Paused() {
    Play();
    zolt::ZOLT_MenuPos[zolt::kPauseSelected] = 1;
    Key(KEY_ESCAPE, 1);
    ASSERT_EQ(zolt::ZOLT_Paused, 1);
    h.Update(20);  // the button column has slid in
    ASSERT_EQ(zolt::ZOLT_MenuPos[zolt::kPauseColumnX], 64);
  }

  std::filesystem::path home_, scratch_;
};

// How far the credits have run beyond one degree per update.
double CreditsAhead() {
  return zolt::ZOLT_CredTickA + 360.0 * (zolt::ZOLT_CredTickB / 5) - zolt::ZOLT_Data[zolt::TotalUpdates];
}

TEST_F(QuickPressTest, ATapStepsOnceAndHoldsStepAsBeforeOnEveryScreen) {
  struct Case {
    const char* name;
    std::function<void(QuickPressTest&)> enter;
    int key;
    std::function<double()> measure;
    // What a tap and holds of 1, 2, 30 and 60 updates move it by.
    double tap, hold1, hold2, hold30, hold60;
  };
  auto sound98 = [] { return static_cast<double>(CountSound(98)); };
  const Case cases[] = {
      {"main menu", [](QuickPressTest& t) { t.Title(1); }, KEY_DOWN,
       [] { return zolt::ZOLT_MenuPos[zolt::MenuMainPick]; }, 1, 1, 1, 1, 1},
      {"difficulty menu", [](QuickPressTest& t) { t.Title(2); }, KEY_DOWN,
       [] { return zolt::ZOLT_MenuPos[zolt::MenuLevelPick]; }, 1, 1, 1, 1, 1},
      // Held, the letter steps at once, after 30 updates, 15 more, then every 2.
      {"name entry letter", [](QuickPressTest& t) { t.Overlay(3); }, KEY_DOWN, sound98, 1, 1, 1, 1, 10},
      {"name entry cursor", [](QuickPressTest& t) { t.Overlay(3); }, KEY_RIGHT,
       [] { return zolt::ZOLT_MenuPos[zolt::MenuCursor]; }, 1, 1, 1, 1, 1},
      {"options rows", [](QuickPressTest& t) { t.Overlay(1); }, KEY_DOWN,
       [] { return zolt::ZOLT_MenuPos[zolt::kOptSelectedRow]; }, 1, 1, 1, 1, 1},
      {"options slider",
       [](QuickPressTest& t) {
         t.Overlay(1);
         zolt::ZOLT_MenuPos[zolt::kOptSelectedRow] = 2;  // effects volume
         zolt::ZOLT_Set[zolt::EffectsVolume] = 5;
       },
       KEY_RIGHT, [] { return zolt::ZOLT_Set[zolt::EffectsVolume]; }, 1, 1, 1, 1, 1},
      // A direction runs the credits five degrees per update instead of one.
      {"credits", [](QuickPressTest& t) { t.Overlay(2); }, KEY_DOWN, CreditsAhead, 4, 4, 8, 120, 240},
      {"pause menu", [](QuickPressTest& t) { t.Paused(); }, KEY_DOWN,
       [] { return zolt::ZOLT_MenuPos[zolt::kPauseSelected]; }, 1, 1, 1, 1, 1},
      // The paddle turns 4 degrees per unit of the mixed axis: the keyboard's climbs by 0.4 per
      // update held and falls by 0.25 once let go, and the mix carries it over and eases it out.
      {"pause toy paddle", [](QuickPressTest& t) { t.Paused(); }, KEY_RIGHT,
       [] { return zolt::paused.PauseSpin; }, 3.0, 3.0, 20.2, 135.4, 255.4},
      {"play", [](QuickPressTest& t) { t.Play(); }, KEY_RIGHT, [] { return CountSound(6); }, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const std::pair<int, double> ways[] = {{kTap, c.tap}, {1, c.hold1}, {2, c.hold2}, {30, c.hold30}, {60, c.hold60}};
    for (const auto& [how, expected] : ways) {
      SCOPED_TRACE(testing::Message() << c.name << ", held " << how << " updates (0: a tap)");
      c.enter(*this);
      if (HasFatalFailure()) return;
      sounds.clear();
      const double before = c.measure();
      Key(c.key, how);
      h.Update(12);  // settles: no late step, the paddle comes to rest
      EXPECT_NEAR(std::fmod(c.measure() - before + 360, 360), expected, 1e-2);
      ReleaseEverything();
      zolt::ZOLT_OptCred = 0;
    }
  }
}

TEST_F(QuickPressTest, AQuickClickActsOnce) {
  struct Case {
    const char* name;
    std::function<void(QuickPressTest&)> enter;
    float x, y;
    std::function<bool()> acted;
    std::vector<int> sounds;
  };
  const Case cases[] = {
      {"the selected menu entry",
       [](QuickPressTest& t) {
         t.Title(1);
         zolt::ZOLT_MenuPos[zolt::MenuMainPick] = 2;
       },
       800 * 0.25f + 30, 600 - 200 + 2 * 40, [] { return zolt::ZOLT_OptCred == 1; }, {99}},
      {"an unselected menu entry", [](QuickPressTest& t) { t.Title(1); }, 800 * 0.25f + 30,
       600 - 200 + 3 * 40, [] { return zolt::ZOLT_MenuPos[zolt::MenuMainPick] == 3; }, {98}},
      {"the back arrow", [](QuickPressTest& t) { t.Title(2); }, 64, 64,
       [] { return zolt::ZOLT_MenuPos[zolt::MenuShown] == 1; }, {99}},
      {"the pause button", [](QuickPressTest& t) { t.Play(); }, 20, 20, [] { return zolt::ZOLT_Paused == 1; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.enter(*this);
    sounds.clear();
    Click(c.x, c.y, kTap);
    EXPECT_TRUE(c.acted());
    h.Update(10);
    EXPECT_TRUE(c.acted());  // once: nothing undid it or went on from it
    EXPECT_EQ(sounds, c.sounds);
    ReleaseEverything();
    zolt::ZOLT_OptCred = 0;
  }
}

TEST_F(QuickPressTest, AClickHeldOnAnUnselectedEntryOrRowOnlySelectsIt) {
  struct Case {
    const char* name;
    std::function<void(QuickPressTest&)> enter;
    float x, y;
    std::function<int()> selected;
    int expected;
  };
  const Case cases[] = {
      {"main menu entry", [](QuickPressTest& t) { t.Title(1); }, 800 * 0.25f + 30, 600 - 200 + 3 * 40,
       [] { return zolt::ZOLT_MenuPos[zolt::MenuMainPick]; }, 3},
      {"difficulty entry", [](QuickPressTest& t) { t.Title(2); }, 800 * 0.25f + 30, 600 - 144 + 96,
       [] { return zolt::ZOLT_MenuPos[zolt::MenuLevelPick]; }, 2},
      // Rows stand 116 apart from y 128; the "Back" row leaves once selected, and the marks of
      // a selected slider set its value.
      {"options Back row", [](QuickPressTest& t) {
         t.Overlay(1);
         zolt::ZOLT_MenuPos[zolt::kOptSelectedRow] = 2;
       },
       300, 128, [] { return zolt::ZOLT_MenuPos[zolt::kOptSelectedRow]; }, 0},
      {"options slider row, on its marks", [](QuickPressTest& t) { t.Overlay(1); }, 400 - 88 + 22 * 5 - 6,
       128 + 2 * 116, [] { return zolt::ZOLT_MenuPos[zolt::kOptSelectedRow]; }, 2},
  };
  for (const Case& c : cases) {
    for (int held : {2, 5, 20}) {
      SCOPED_TRACE(testing::Message() << c.name << ", held " << held);
      c.enter(*this);
      zolt::ZOLT_Set[zolt::EffectsVolume] = 2;
      const int optCred = zolt::ZOLT_OptCred;
      const int mode = zolt::ZOLT_GameMode;
      const int shown = zolt::ZOLT_MenuPos[zolt::MenuShown];
      sounds.clear();
      Click(c.x, c.y, held);
      h.Update(3);
      EXPECT_EQ(c.selected(), c.expected);
      EXPECT_EQ(sounds, std::vector<int>{98});
      // Nothing was chosen, left or changed.
      EXPECT_EQ(zolt::ZOLT_OptCred, optCred);
      EXPECT_EQ(zolt::ZOLT_GameMode, mode);
      EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuShown], shown);
      EXPECT_EQ(zolt::ZOLT_Set[zolt::EffectsVolume], 2);
      ReleaseEverything();
      zolt::ZOLT_OptCred = 0;
    }
  }
}

TEST_F(QuickPressTest, LeavingThePauseMenusOptionsByBackDoesNotFallThroughToEndTheGame) {
  // "Back" is the options' first row, at y 128; the end-game button (96 pixels square at
  // (64, 172)) lies under its left end.
  for (int how : {kTap, 2, 5, 20}) {
    SCOPED_TRACE(testing::Message() << "click held " << how << " updates (0: a tap)");
    Paused();
    Click(64, 300 + 128, kTap);  // the options button
    ASSERT_EQ(zolt::ZOLT_OptCred, 1);
    h.Update(3);
    zolt::ZOLT_MenuPos[zolt::kOptScrollTarget] = 128;
    zolt::ZOLT_MenuPos[zolt::kOptScrollPosition] = 128;
    zolt::ZOLT_MenuPos[zolt::kOptSelectedRow] = 0;
    h.Update(2);
    Click(80, 150, how);
    EXPECT_EQ(zolt::ZOLT_OptCred, 0);
    h.Update(5);
    EXPECT_EQ(zolt::ZOLT_Paused, 1);
    EXPECT_EQ(zolt::ZOLT_EndofGame, 0);
    ReleaseEverything();
    zolt::ZOLT_Paused = 0;
  }
}

TEST_F(QuickPressTest, EachPauseButtonActsUnderAQuickClick) {
  struct Case {
    const char* name;
    float y;
    std::function<bool()> acted;
  };
  const Case cases[] = {
      {"end the game", 300 - 128, [] { return zolt::ZOLT_EndofGame > 0 && zolt::ZOLT_EndReason == 2; }},
      {"resume", 300, [] { return zolt::ZOLT_Paused == 0 && zolt::ZOLT_EndofGame == 0; }},
      {"options", 300 + 128, [] { return zolt::ZOLT_OptCred == 1 && zolt::ZOLT_EndofGame == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Paused();
    sounds.clear();
    Click(64, c.y, kTap);
    EXPECT_TRUE(c.acted());
    EXPECT_EQ(CountSound(99), 1);
    ReleaseEverything();
    zolt::ZOLT_OptCred = 0;
    zolt::ZOLT_Paused = 0;
  }
}

TEST_F(QuickPressTest, UpAndDownTogetherInNameEntryStepDown) {
  for (int how : {kTap, 1, 5}) {
    SCOPED_TRACE(testing::Message() << "held " << how << " updates (0: a tap)");
    Overlay(3);
    zolt::ZOLT_Username[0] = 'M' - 32;
    h.host->KeyEvent(ZuGameEvent::KeyDown, KEY_UP);
    if (how == kTap) h.host->KeyEvent(ZuGameEvent::KeyUp, KEY_UP);
    Key(KEY_DOWN, how);
    EXPECT_EQ(zolt::ZOLT_Username[0], 'L' - 32);
    ReleaseEverything();
    zolt::ZOLT_OptCred = 0;
  }
}

// Enter also raises confirm, which on its own moves to the next box: however short the press,
// Enter finishes the name where it stands.
TEST_F(QuickPressTest, EnterFinishesTheNameEntryHoweverShortThePress) {
  for (int how : {kTap, 1, 5}) {
    SCOPED_TRACE(testing::Message() << "held " << how << " updates (0: a tap)");
    Overlay(3);
    zolt::ZOLT_Username.fill(0);
    zolt::ZOLT_Username[0] = 'M' - 32;
    sounds.clear();
    Key(KEY_ENTER, how);
    h.Update(2);
    EXPECT_EQ(zolt::ZOLT_OptCred, 0);
    EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuCursor], 0);
    EXPECT_EQ(zolt::ZOLT_Username[1], 0);  // an advance would have copied the 'M'
    EXPECT_EQ(CountSound(99), 1);
    ReleaseEverything();
    zolt::ZOLT_OptCred = 0;
  }
}

TEST_F(QuickPressTest, EveryPressOfABurstActsInTheOrderMadeHoweverFarTheGameIsBehind) {
  auto tap = [](ZuLoopGame& host, int key) {
    host.PostKeyEvent(ZuGameEvent::KeyDown, key);
    host.PostKeyEvent(ZuGameEvent::KeyUp, key);
  };
  auto click = [](ZuLoopGame& host, float x, float y) {
    host.PostMouseEvent(ZuGameEvent::MouseMove, -1, x, y);
    host.PostMouseEvent(ZuGameEvent::MouseDown, 0, x, y);
    host.PostMouseEvent(ZuGameEvent::MouseUp, 0, x, y);
  };
  struct Case {
    const char* name;
    std::function<void(QuickPressTest&)> enter;
    std::function<void(ZuLoopGame&)> burst;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {"three taps of Down on the main menu", [](QuickPressTest& t) { t.Title(1); },
       [&](ZuLoopGame& host) {
         for (int i = 0; i < 3; ++i) tap(host, KEY_DOWN);
       },
       [] { return zolt::ZOLT_MenuPos[zolt::MenuMainPick] == 3; }},
      {"three taps of Up from Quit",
       [](QuickPressTest& t) {
         t.Title(1);
         zolt::ZOLT_MenuPos[zolt::MenuMainPick] = 4;
       },
       [&](ZuLoopGame& host) {
         for (int i = 0; i < 3; ++i) tap(host, KEY_UP);
       },
       [] { return zolt::ZOLT_MenuPos[zolt::MenuMainPick] == 1; }},
      // Entries stand 40 apart up from 200 above the bottom; Credits is the fourth.
      {"two clicks on Credits", [](QuickPressTest& t) { t.Title(1); },
       [&](ZuLoopGame& host) {
         click(host, 230, 600 - 200 + 40 * 3);
         click(host, 230, 600 - 200 + 40 * 3);
       },
       [] { return zolt::ZOLT_OptCred == 2; }},
      // Up steps the letter under the cursor, Right moves the cursor on.
      {"name entry: Up, Right, Up, Right, Down",
       [](QuickPressTest& t) {
         t.Overlay(3);
         for (int i = 0; i < 4; ++i) zolt::ZOLT_Username[i] = "Name"[i] - 32;
       },
       [&](ZuLoopGame& host) {
         for (int key : {KEY_UP, KEY_RIGHT, KEY_UP, KEY_RIGHT, KEY_DOWN}) tap(host, key);
       },
       [] {
         return zolt::ZOLT_Username[0] == 'O' - 32 && zolt::ZOLT_Username[1] == 'b' - 32 &&
                zolt::ZOLT_Username[2] == 'l' - 32 && zolt::ZOLT_MenuPos[zolt::MenuCursor] == 2;
       }},
  };
  for (const Case& c : cases) {
    for (int updates : {1, 2, 4}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << updates << " updates in the pass");
      c.enter(*this);
      Burst(c.burst, updates);
      EXPECT_TRUE(c.done());
      ReleaseEverything();
      zolt::ZOLT_OptCred = 0;
    }
  }
}

TEST_F(QuickPressTest, AClickSelectsTheEntryUnderItAtEveryWindowScale) {
  // The device (the framebuffer) at scales 0.8, 1.2 and 1.6 of the 800 x 600 virtual screen.
  const int widths[] = {640, 960, 1280};
  for (int w : widths) {
    SCOPED_TRACE(testing::Message() << "device width " << w);
    h.host->SetDeviceSize(w, w * 3 / 4);
    app::ValidateDeviceWindow(false);
    zolt::RenderWorld(0);
    const float scale = zolt::ZOLT_Scale;
    ASSERT_NEAR(scale, w / 800.0f, 1e-4f);
    Title(1);
    for (int entry : {4, 1, 3}) {
      // Entries stand 40 apart up from 200 above the bottom, written from a quarter across.
      Click((zolt::jscrw * 0.25f + 30) * scale, (zolt::jscrh - 200 + 40 * entry) * scale, kTap);
      EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuMainPick], entry);
      h.Update();
    }
  }
  h.host->SetDeviceSize(800, 600);
  app::ValidateDeviceWindow(false);
  zolt::RenderWorld(0);
  zolt::ZOLT_Scale = 1;
}

}  // namespace
