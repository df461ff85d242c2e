// pause_menu_test.cpp: the pause menu's buttons (keys without wrap, the pointer at once, their
// actions), the sliding column, and the toy's ball, saves, cooldown and random draws.
#include "kit/screens/pause_menu.h"

#include <cmath>
#include <vector>

#include "kit/random.h"
#include "kit/sound.h"
#include "kit_support.h"
#include "render/graphics.h"

using namespace zolt;

namespace {

std::vector<int> sounds;

constexpr float kCx = 800 - 256, kCy = 300;  // the ring's centre on an 800 x 600 screen

class PauseMenuTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    paused = PauseToy{};
    ZOLT_GameMode = 10;  // the frame cycle unpauses outside play
    ZOLT_Paused = 1;
    ZOLT_EndofGame = ZOLT_EndReason = ZOLT_OptCred = 0;
    ZOLT_MusicPlaying = 0;
    ZOLT_MenuPos[kPauseSelected] = 1;
    ZOLT_MenuPos[kPauseColumnX] = -64;
    ZOLT_ImgW[90] = 128;
    sounds.clear();
    PlaySFXObserver = [](int slot) { sounds.push_back(slot); };
  }
  void TearDown() override {
    PlaySFXObserver = nullptr;
    KitTest::TearDown();
  }

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      BeginUpdate();
      Pause_Menu();
      EndUpdate();
    }
  }
  void Press(int key) {
    Hold(key);
    Step();
    Hold(key, false);
    Step();
  }
  void Touch(float x, float y, bool down = true) {
    input->keyDown[KEY_TOUCH0] = input->keyDown[KEY_LMB] = down;
    input->touchX[0] = input->mouseX = x;
    input->touchY[0] = input->mouseY = y;
  }
  // The next n values of the shared generator, without moving it.
  static std::vector<float> NextDraws(int n) {
    std::vector<float> out;
    uint32_t s = Seed;
    for (int i = 0; i < n; ++i) {
      s = StepSeed(s);
      out.push_back(static_cast<float>(DrawBits(s) * kDrawScale));
    }
    return out;
  }
  static float SinDeg(float d) { return std::sin(d * graphics::D2R); }
  static float CosDeg(float d) { return std::cos(d * graphics::D2R); }
  // Puts the ball where it touches only the paddle's first square (paddle angle 0).
  static void BallAtPaddleEnd() {
    paused.PauseBallX = kCx + 196 * SinDeg(-16) - 9;
    paused.PauseBallY = kCy - 196 * CosDeg(-16);
    paused.PauseBallDX = paused.PauseBallDY = 0;
  }
};

TEST_F(PauseMenuTest, KeysMoveWithoutWrapAndConfirmActs) {
  Press(KEY_UP);
  EXPECT_EQ(ZOLT_MenuPos[kPauseSelected], 0);
  Press(KEY_UP);  // no wrap
  EXPECT_EQ(ZOLT_MenuPos[kPauseSelected], 0);
  Press(KEY_DOWN);
  Press(KEY_DOWN);
  Press(KEY_DOWN);  // no wrap at the bottom either
  EXPECT_EQ(ZOLT_MenuPos[kPauseSelected], 2);
  EXPECT_EQ(sounds, (std::vector<int>{98, 98, 98}));

  // Held down: one move per press.
  ZOLT_MenuPos[kPauseSelected] = 0;
  Hold(KEY_DOWN);
  Step(5);
  EXPECT_EQ(ZOLT_MenuPos[kPauseSelected], 1);
  Hold(KEY_DOWN, false);

  // The gear turns one degree per update while the options button is selected.
  ZOLT_MenuPos[kPauseSelected] = 2;
  ZOLT_MenuPos[kPauseGearAngle] = 359;
  Step(3);
  EXPECT_EQ(ZOLT_MenuPos[kPauseGearAngle], 2);

  sounds.clear();
  Press(KEY_ENTER);
  EXPECT_EQ(ZOLT_OptCred, 1);
  EXPECT_EQ(ZOLT_Paused, 1);  // the options run over the pause menu
  EXPECT_EQ(sounds, (std::vector<int>{99}));
}

TEST_F(PauseMenuTest, ButtonActions) {
  struct Case {
    const char* what;
    int button, endBefore, music;
    int paused, end, reason, musicAfter, optCred;
  };
  const Case cases[] = {
      {"end the game", 0, 0, 2, 0, 1, 2, 2, 0},
      {"end after the game already ended only unpauses", 0, 40, 0, 0, 40, 0, 0, 0},
      {"resume with the tune paused by the game", 1, 0, 2, 0, 0, 0, 1, 0},
      {"resume with no tune", 1, 0, 0, 0, 0, 0, 0, 0},
      {"options", 2, 0, 2, 1, 0, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZOLT_Paused = 1;
    ZOLT_OptCred = 0;
    ZOLT_EndofGame = c.endBefore;
    ZOLT_EndReason = 0;
    ZOLT_MusicPlaying = c.music;
    ZOLT_MenuPos[kPauseSelected] = c.button;
    kdis.fill(0);
    Hold('Z');
    Step();
    Hold('Z', false);
    EXPECT_EQ(ZOLT_Paused, c.paused);
    EXPECT_EQ(ZOLT_EndofGame, c.end);
    EXPECT_EQ(ZOLT_EndReason, c.reason);
    EXPECT_EQ(ZOLT_MusicPlaying, c.musicAfter);
    EXPECT_EQ(ZOLT_OptCred, c.optCred);
    EXPECT_EQ(kdis[0], 1);  // locked, so the press does nothing on the next screen
  }
}

TEST_F(PauseMenuTest, PointerActsAtOnceButNotWithAPressHeldThroughALock) {
  ZOLT_MenuPos[kPauseColumnX] = 64;
  ZOLT_MenuPos[kPauseSelected] = 1;
  // Held over the end-game button since before the last lock: nothing happens.
  mdis[0] = 1;
  Touch(64, 300 - 128);
  BeginUpdate();  // the press is still held, so the pointer lock stays
  Pause_Menu();
  EndUpdate();
  EXPECT_EQ(ZOLT_Paused, 1);
  Touch(64, 300 - 128, false);
  Step();
  // A fresh press on an unselected button acts in the same update.
  Touch(64, 300 - 128);
  Step();
  EXPECT_EQ(ZOLT_Paused, 0);
  EXPECT_EQ(ZOLT_EndofGame, 1);
  EXPECT_EQ(ZOLT_EndReason, 2);
}

TEST_F(PauseMenuTest, ThePointersChoiceTakesTheHighlight) {
  // The keys left "end the game" highlighted; a tap on "options" opens them, and the menu that
  // comes back when they close has "options" highlighted, so a confirm does not end the game.
  ZOLT_MenuPos[kPauseColumnX] = 64;
  ZOLT_MenuPos[kPauseSelected] = 0;
  Touch(64, 300 + 128);
  Step();
  EXPECT_EQ(ZOLT_OptCred, 1);
  EXPECT_EQ(ZOLT_MenuPos[kPauseSelected], 2);
  Touch(64, 300 + 128, false);
  ZOLT_OptCred = 0;  // the options closed
  Step();
  Press('Z');
  EXPECT_EQ(ZOLT_EndofGame, 0);
  EXPECT_EQ(ZOLT_OptCred, 1);
}

TEST_F(PauseMenuTest, ColumnSlidesInAndAwayAfterIdling) {
  Step(16);
  EXPECT_EQ(ZOLT_MenuPos[kPauseColumnX], 64);  // 8 per update from -64
  while (ZOLT_MenuPos[kPauseIdle] < 581) Step();
  EXPECT_EQ(ZOLT_MenuPos[kPauseColumnX], 64);  // still there after 580 idle updates
  Step();
  EXPECT_EQ(ZOLT_MenuPos[kPauseColumnX], 60);
  Step(40);
  EXPECT_EQ(ZOLT_MenuPos[kPauseColumnX], -64);
  EXPECT_EQ(ZOLT_MenuPos[kPauseIdle], 600);  // counted up to 600 only

  // A touch away from the buttons brings it back at 8 per update.
  Touch(300, 500);
  Step(2);
  EXPECT_EQ(ZOLT_MenuPos[kPauseColumnX], -48);
  EXPECT_EQ(ZOLT_Paused, 1);
  Touch(300, 500, false);
  // A key move restarts the idle count.
  ZOLT_MenuPos[kPauseIdle] = 400;
  Press(KEY_UP);
  EXPECT_EQ(ZOLT_MenuPos[kPauseIdle], 2);
}

TEST_F(PauseMenuTest, FirstBallStartsAtTheCentreFromTwoDraws) {
  Seed = 4242;
  const std::vector<float> r = NextDraws(2);
  Step();
  const float angle = r[0] * 360, w = 1 + 1.5f * r[1];
  EXPECT_NEAR(paused.PauseBallDX, SinDeg(angle) * w, 1e-5);
  EXPECT_NEAR(paused.PauseBallDY, -CosDeg(angle) * w, 1e-5);
  EXPECT_NEAR(paused.PauseBallX, kCx + paused.PauseBallDX, 1e-4);  // moved once from the centre
  EXPECT_NEAR(paused.PauseBallY, kCy + paused.PauseBallDY, 1e-4);
  EXPECT_EQ(paused.PauseBallSpeed, 3);
  EXPECT_EQ(paused.PauseHits, 0);
}

TEST_F(PauseMenuTest, LostBallKeepsTheBestAndStartsAgain) {
  struct Case {
    float x, y;
    float hits, best, bestAfter;
  };
  const Case cases[] = {{-33, 100, 5, 3, 5}, {100, 633, 2, 5, 5}, {833, 100, 7, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    paused.PauseBallX = c.x;
    paused.PauseBallY = c.y;
    paused.PauseHits = c.hits;
    paused.PauseBest = c.best;
    Step();
    EXPECT_EQ(paused.PauseBest, c.bestAfter);
    EXPECT_EQ(paused.PauseHits, 0);
    EXPECT_LT(std::hypot(paused.PauseBallX - kCx, paused.PauseBallY - kCy), 3);
  }
  // A ball just inside the margin is not lost.
  paused.PauseBallX = -31;
  paused.PauseBallY = 100;
  paused.PauseBallDX = paused.PauseBallDY = 0;
  paused.PauseHits = 4;
  Step();
  EXPECT_EQ(paused.PauseHits, 4);
}

TEST_F(PauseMenuTest, SaveSendsTheBallBackWithItsDrawsInOrder) {
  BallAtPaddleEnd();
  paused.PauseBallSpeed = 3;
  paused.PauseCooldown = -1;
  Seed = 777;
  // The touch takes one draw, the sound of the save one more, the star point's drift a third.
  const std::vector<float> r = NextDraws(4);
  const float x = paused.PauseBallX, y = paused.PauseBallY;
  Step();
  const float s = 3 - 1.5f + 1.5f * r[0];
  EXPECT_NEAR(paused.PauseBallDX, SinDeg(180) * s, 1e-5);
  EXPECT_NEAR(paused.PauseBallDY, s, 1e-5);  // straight down, through the centre
  EXPECT_EQ(paused.PauseHits, 1);
  EXPECT_NEAR(paused.PauseBallSpeed, 3.1f, 1e-6);
  EXPECT_NEAR(paused.star[1].PauseStarDrift, 0.5f + r[2], 1e-6);
  EXPECT_NEAR(paused.star[1].PauseStarAngle, std::atan2(x - kCx, kCy - y) * 180 / 3.14159265f, 1e-3);
  EXPECT_EQ(paused.star[1].PauseStarHue, 20);
  EXPECT_EQ(NextDraws(1)[0], r[3]);  // exactly three draws in this update
  EXPECT_EQ(sounds, (std::vector<int>{98}));
}

TEST_F(PauseMenuTest, CooldownAllowsOneSavePerContact) {
  paused.PauseBallSpeed = 3;
  paused.PauseCooldown = -1;
  // Resting against the paddle for 30 updates: one save.
  for (int i = 0; i < 30; ++i) {
    BallAtPaddleEnd();
    Step();
  }
  EXPECT_EQ(paused.PauseHits, 1);
  EXPECT_EQ(paused.PauseCooldown, 19);
  // Away from the paddle the cooldown runs out, and the next contact saves again.
  paused.PauseBallX = kCx;
  paused.PauseBallY = kCy;
  paused.PauseBallDX = paused.PauseBallDY = 0;
  Step(20);
  EXPECT_EQ(paused.PauseCooldown, -1);
  BallAtPaddleEnd();
  Step();
  EXPECT_EQ(paused.PauseHits, 2);
}

TEST_F(PauseMenuTest, PaddleTurnsWithTheStickAndTheStarDrifts) {
  paused.PauseBallX = kCx;
  paused.PauseBallY = kCy;
  paused.PauseHits = 2;
  paused.star[1] = {90, 1, 20};
  paused.star[2] = {180, 0.5f, 40};
  Hold(KEY_RIGHT);
  Step(3);  // the axis reaches full tilt
  const float before = paused.PauseSpin;
  Step();
  EXPECT_NEAR(paused.PauseSpin - before, 4, 1e-4);  // 4 degrees per update at full tilt
  const float speed = paused.PauseSpinSpeed;
  EXPECT_GT(speed, 0);
  EXPECT_GT(paused.star[1].PauseStarAngle, 90);
  EXPECT_GT(paused.star[2].PauseStarAngle, 180);
  EXPECT_LT(paused.star[2].PauseStarAngle - 180, paused.star[1].PauseStarAngle - 90);  // half the drift

  // Turning left past 0 wraps to just below 360.
  Hold(KEY_RIGHT, false);
  Step(8);  // the axis falls back to 0
  paused.PauseSpin = 0.5f;
  Hold(KEY_LEFT);
  Step();
  EXPECT_GT(paused.PauseSpin, 350);
  EXPECT_LT(paused.PauseSpin, 360);

  // The star: one line per saved point, from the centre through each in order.
  BeginUpdate();
  Pause_Menu();
  std::vector<const float*> lines;
  for (int n = 0; n < Sprtup; ++n) {
    if (kittest::Queued(n)[Kind] == static_cast<float>(KindLine)) lines.push_back(kittest::Queued(n));
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[0][P1], kCx);
  EXPECT_FLOAT_EQ(lines[0][P2], kCy);
  EXPECT_FLOAT_EQ(lines[1][P1], lines[0][P3]);
  EXPECT_FLOAT_EQ(lines[1][P2], lines[0][P4]);
  EndUpdate();
}

}  // namespace
