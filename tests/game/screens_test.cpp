// screens_test.cpp: the kit's overlay screens as the game runs them: the pause menu in play
// (ending a game, the options over it, the toy's life), and the options and credits dispatch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "game_harness.h"
#include "kit/screens/credits.h"
#include "kit/screens/options.h"
#include "kit/screens/pause_menu.h"
#include "kit/profile.h"

using namespace harness;
using game::world;

namespace {

class ScreensTest : public ::testing::Test {
 protected:
  Harness& h = Harness::Get();

  void SetUp() override {
    // Leaving the options and ending a game save the profile in the working directory.
    home_ = std::filesystem::current_path();
    scratch_ = std::filesystem::temp_directory_path() / ("gorbulin_screens_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_);
    std::filesystem::current_path(scratch_);
    ResetToPlay();
    zolt::paused = zolt::PauseToy{};
    zolt::ZOLT_MenuPos[zolt::kPauseSelected] = 1;  // as the menu before play leaves it
  }
  void TearDown() override {
    Harness::ReleaseAll();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(scratch_);
  }

  // Holds a key for one update and lets go for one.
  void Press(int key) {
    Harness::Hold(key);
    h.Update();
    Harness::Hold(key, false);
    h.Update();
  }

  std::filesystem::path home_, scratch_;
};

TEST_F(ScreensTest, EscapeUpEnterEndsTheGameAsQuitAndCountsIt) {
  ReferenceLevel(*h.game);
  DisableEnemies();
  const int played = zolt::ZOLT_Set[zolt::GamesPlayed];
  Press(KEY_ESCAPE);
  ASSERT_EQ(zolt::ZOLT_Paused, 1);
  Press(KEY_UP);
  zolt::paused.PauseHits = 3;
  zolt::paused.PauseBest = 5;
  Harness::Hold(KEY_ENTER);
  h.Update();
  Harness::Hold(KEY_ENTER, false);
  EXPECT_EQ(zolt::ZOLT_Paused, 0);
  EXPECT_EQ(zolt::ZOLT_EndofGame, 2);  // started, and its first update ran in the same update
  EXPECT_EQ(zolt::ZOLT_EndReason, 2);
  EXPECT_EQ(zolt::paused.PauseHits, 0);  // the toy forgets the ending game
  EXPECT_EQ(zolt::paused.PauseBest, 0);

  while (zolt::ZOLT_GameMode != 0) h.Update();
  EXPECT_EQ(zolt::ZOLT_Set[zolt::GamesPlayed], played + 1);
  EXPECT_TRUE(std::filesystem::exists(scratch_ / ".kestlestate"));
}

TEST_F(ScreensTest, OptionsOpenOverThePauseMenuAndReturnToIt) {
  ReferenceLevel(*h.game);
  DisableEnemies();
  zolt::SetDefaults();
  Press(KEY_ESCAPE);
  Press(KEY_DOWN);
  Press(KEY_ENTER);
  ASSERT_EQ(zolt::ZOLT_OptCred, 1);
  const float time = world.plr.PlrTime;

  // The options run in place of play: music is the fourth row.
  zolt::ZOLT_MenuPos[zolt::kOptSelectedRow] = 0;
  for (int i = 0; i < 3; ++i) Press(KEY_DOWN);
  for (int i = 0; i < 3; ++i) Press(KEY_LEFT);
  EXPECT_EQ(zolt::ZOLT_Set[zolt::MusicVolume], 4);
  EXPECT_EQ(world.plr.PlrTime, time);

  // The back control leaves the options, not the pause.
  Harness::Hold(KEY_ESCAPE);
  h.Update(3);
  EXPECT_EQ(zolt::ZOLT_OptCred, 0);
  EXPECT_EQ(zolt::ZOLT_Paused, 1);
  Harness::Hold(KEY_ESCAPE, false);
  const int idle = zolt::ZOLT_MenuPos[zolt::kPauseIdle];
  h.Update();
  EXPECT_EQ(zolt::ZOLT_Paused, 1);
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::kPauseIdle], idle + 1);  // the pause menu runs again
  EXPECT_EQ(world.plr.PlrTime, time);
  EXPECT_TRUE(std::filesystem::exists(scratch_ / ".kestlestate"));
}

TEST_F(ScreensTest, EveryPauseStartsTheToyAfresh) {
  ReferenceLevel(*h.game);
  DisableEnemies();
  Press(KEY_ESCAPE);
  ASSERT_EQ(zolt::ZOLT_Paused, 1);
  EXPECT_EQ(zolt::paused.PauseHits, 0);  // a new ball, from the centre
  EXPECT_NEAR(zolt::paused.PauseBallX, 800 - 256, 6);
  zolt::paused.PauseHits = 4;
  zolt::paused.PauseBest = 6;
  Press(KEY_ESCAPE);
  ASSERT_EQ(zolt::ZOLT_Paused, 0);
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::kPauseColumnX], -64);  // the column slides in afresh
  // Unpaused play clears the paddle, the ball, the hits and the best.
  EXPECT_EQ(zolt::paused.PauseHits, 0);
  EXPECT_EQ(zolt::paused.PauseBest, 0);
  EXPECT_EQ(zolt::paused.PauseBallX, 0);
  EXPECT_EQ(zolt::paused.PauseBallY, 0);
  h.Update(5);
  Press(KEY_ESCAPE);
  ASSERT_EQ(zolt::ZOLT_Paused, 1);
  EXPECT_EQ(zolt::paused.PauseHits, 0);
  EXPECT_NEAR(zolt::paused.PauseBallX, 800 - 256, 6);  // again a new ball from the centre
}

TEST_F(ScreensTest, OverlayCodesRunTheirScreensOverTheMenu) {
  zolt::ZOLT_GameMode = 0;
  EXPECT_EQ(zolt::ZOLT_Creds, 70);  // the game's list and the empty entry

  zolt::ZOLT_OptCred = 2;
  const int tick = zolt::ZOLT_CredTickA;
  h.Update();
  EXPECT_NE(zolt::ZOLT_CredTickA, tick);
  EXPECT_EQ(zolt::ZOLT_OptCred, 2);
  Press(KEY_ESCAPE);
  EXPECT_EQ(zolt::ZOLT_OptCred, 0);

  zolt::ZOLT_OptCred = 1;
  zolt::ZOLT_MenuPos[zolt::kOptScrollTarget] = 128;
  zolt::ZOLT_MenuPos[zolt::kOptScrollPosition] = 600;
  h.Update();
  EXPECT_LT(zolt::ZOLT_MenuPos[zolt::kOptScrollPosition], 600);  // the list glides in
  EXPECT_EQ(zolt::ZOLT_OptCred, 1);
  zolt::ZOLT_OptCred = 0;

  // Creating the game again does not add the list twice.
  h.game->OnCreate();
  EXPECT_EQ(zolt::ZOLT_Creds, 70);
}

}  // namespace
