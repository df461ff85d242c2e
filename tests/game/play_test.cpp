// play_test.cpp: play on the reference level through the real update cycle: rolls and bumps,
// falls, the key and the goal with the time bonus, enemies, the level clock and the tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game_harness.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "kit/text.h"

using namespace harness;
using game::world;

namespace {

class PlayTest : public ::testing::Test {
 protected:
  Harness& h = Harness::Get();
  game::Player& plr = world.plr;

  void SetUp() override {
    ReferenceLevel(*h.game);
    ASSERT_EQ(h.game->LevelReady, 1);
    ASSERT_EQ(plr.PlrX, 16);
    ASSERT_EQ(plr.PlrY, 19);
  }
  // Presses right for one update and lets go.
  void TapRight() {
    Harness::Hold(KEY_RIGHT);
    h.Update();
    Harness::Hold(KEY_RIGHT, false);
  }
};

TEST_F(PlayTest, RollsRightUntilAWallAndBumps) {
  struct Case {
    const char* name;
    std::vector<int> cellsRight;  // cell types from (17, 19) on
    float stopX;
    std::vector<int> sounds;
  };
  const Case cases[] = {
      {"wall next to the blob", {game::kWall}, 16, {}},
      {"floor then a wall", {game::kFloor, game::kWall}, 17, {6, 1}},
      {"closed goal is rolled over", {game::kGoal, game::kFloor, game::kWall}, 18, {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceLevel(*h.game);
    DisableEnemies();
    for (size_t i = 0; i < c.cellsRight.size(); ++i) game::CellAt(17 + static_cast<int>(i), 19).CellType = c.cellsRight[i];
    TapRight();
    h.Update(5 * static_cast<int>(c.cellsRight.size()) + 2);
    EXPECT_EQ(plr.PlrX, c.stopX);
    EXPECT_EQ(plr.PlrOffX, 0);
    EXPECT_EQ(plr.PlrMove, 0);
    EXPECT_EQ(plr.PlrWinTimer, 0);
    EXPECT_EQ(plr.PlrDeathTimer, 0);
    EXPECT_EQ(sounds, c.sounds);
  }
}

TEST_F(PlayTest, OfSeveralHeldDirectionsTheLastAcceptedWinsAndRollsIgnoreInput) {
  DisableEnemies();
  game::CellAt(16, 18).CellType = game::kFloor;  // up is free
  game::CellAt(17, 19).CellType = game::kFloor;  // right is free
  game::CellAt(18, 19).CellType = game::kWall;
  game::CellAt(15, 19).CellType = game::kWall;   // left is blocked
  Harness::Hold(KEY_UP);
  Harness::Hold(KEY_RIGHT);
  Harness::Hold(KEY_LEFT);
  h.Update();
  EXPECT_EQ(plr.PlrMove, game::kRight);
  EXPECT_EQ(sounds, (std::vector<int>{6, 6}));  // up and right accepted, left refused
  Harness::ReleaseAll();
  Harness::Hold(KEY_DOWN);  // held while rolling: ignored
  h.Update(4);
  EXPECT_EQ(plr.PlrX, 17);
  EXPECT_EQ(plr.PlrY, 19);
  EXPECT_EQ(CountSound(6), 2);
}

// A tap (a touch let go before the next update) rolls the blob towards where it was made, along
// the axis on which it lies farther; a tap on the blob itself rolls nothing, one on the pause
// button pauses instead, a touch held on rolls once, and a mouse click is a tap.
TEST_F(PlayTest, TapsRollTowardsWhereTheyAreMade) {
  struct Case {
    const char* name;
    float dx, dy;  // from the blob, virtual pixels (the 800 x 600 device is the virtual screen)
    float move;
  };
  const Case cases[] = {
      {"right of the blob", 100, 30, game::kRight}, {"above it", -20, -90, game::kUp},
      {"below it", 30, 60, game::kDown},            {"left of it", -70, 40, game::kLeft},
      {"on the blob", 3, -4, 0},
  };
  auto open = [] {
    for (auto [x, y] : {std::pair{17, 19}, {15, 19}, {16, 18}, {16, 20}}) game::CellAt(x, y).CellType = game::kFloor;
    for (auto [x, y] : {std::pair{18, 19}, {14, 19}, {16, 17}, {16, 21}}) game::CellAt(x, y).CellType = game::kWall;
  };
  auto tap = [this](float x, float y, bool release = true) {
    h.host->TouchEvent(ZuGameEvent::TouchDown, 0, x, y);
    if (release) h.host->TouchEvent(ZuGameEvent::TouchUp, 0, x, y);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceLevel(*h.game);
    DisableEnemies();
    open();
    h.Update();  // the blob is drawn: its place on the screen is known
    tap(plr.PlrScreenX + c.dx, plr.PlrScreenY + c.dy);
    h.Update();
    EXPECT_EQ(plr.PlrMove, c.move);
    h.Update(8);
  }

  SCOPED_TRACE("the pause button");
  ReferenceLevel(*h.game);
  DisableEnemies();
  open();
  h.Update();
  tap(10, 12);
  h.Update();
  EXPECT_EQ(plr.PlrMove, 0);
  EXPECT_EQ(zolt::ZOLT_Paused, 1);

  SCOPED_TRACE("a press held on");
  ReferenceLevel(*h.game);
  DisableEnemies();
  open();
  zolt::ZOLT_Paused = 0;
  h.Update();
  tap(plr.PlrScreenX + 100, plr.PlrScreenY, false);
  h.Update();
  EXPECT_EQ(plr.PlrMove, game::kRight);
  h.Update(10);  // the roll ends at the wall; the press is still held
  EXPECT_EQ(plr.PlrX, 17);
  EXPECT_EQ(plr.PlrMove, 0);
  h.host->TouchEvent(ZuGameEvent::TouchUp, 0, plr.PlrScreenX + 100, plr.PlrScreenY);
  h.Update();

  SCOPED_TRACE("a second finger, the first one not on the screen");
  ReferenceLevel(*h.game);
  DisableEnemies();
  open();
  h.Update();
  h.host->TouchEvent(ZuGameEvent::TouchDown, 1, plr.PlrScreenX, plr.PlrScreenY + 80);
  h.host->TouchEvent(ZuGameEvent::TouchUp, 1, plr.PlrScreenX, plr.PlrScreenY + 80);
  h.Update();
  EXPECT_EQ(plr.PlrMove, game::kDown);
  h.Update(8);

  SCOPED_TRACE("a mouse click");
  ReferenceLevel(*h.game);
  DisableEnemies();
  open();
  h.Update();
  h.host->MouseEvent(ZuGameEvent::MouseDown, 0, plr.PlrScreenX + 100, plr.PlrScreenY);
  h.host->MouseEvent(ZuGameEvent::MouseUp, 0, plr.PlrScreenX + 100, plr.PlrScreenY);
  h.Update();
  EXPECT_EQ(plr.PlrMove, game::kRight);
}

TEST_F(PlayTest, FiveStepsOfARollReachTheNextCellExactly) {
  DisableEnemies();
  game::CellAt(17, 19).CellType = game::kFloor;
  game::CellAt(18, 19).CellType = game::kWall;
  TapRight();
  const float expected[] = {0.4f, 0.6f, 0.8f};
  EXPECT_FLOAT_EQ(plr.PlrOffX, 0.2f);
  for (float e : expected) {
    h.Update();
    EXPECT_FLOAT_EQ(plr.PlrOffX, e);
  }
  h.Update();
  EXPECT_EQ(plr.PlrX, 17);
  EXPECT_EQ(plr.PlrOffX, 0);
}

TEST_F(PlayTest, RollingOffTheGridFallsInTheNextUpdateAndEndsTheGame40UpdatesLater) {
  DisableEnemies();
  plr.PlrX = 30;
  plr.PlrY = 5;
  game::CellAt(30, 5).CellType = game::kFloor;
  ASSERT_EQ(h.game->isSolid(31, 5), 0);
  TapRight();
  h.Update(4);
  EXPECT_EQ(plr.PlrX, 31);
  EXPECT_EQ(plr.PlrDeathTimer, 0);
  h.Update();  // the update after arriving judges the new cell
  EXPECT_GT(plr.PlrDeathTimer, 0);
  EXPECT_EQ(CountSound(7), 1);
  EXPECT_EQ(zolt::ZOLT_MusicPlaying, 0);
  h.Update(38);
  EXPECT_EQ(zolt::ZOLT_EndofGame, 0);
  h.Update();
  EXPECT_GT(zolt::ZOLT_EndofGame, 0);
  EXPECT_EQ(zolt::ZOLT_EndReason, 0);
  EXPECT_EQ(CountSound(7), 1);
}

TEST_F(PlayTest, KeyOpensTheGoalAndTheGoalPaysTheTimeBonus) {
  DisableEnemies();
  // One enemy far away, to see it burst when the level is won.
  game::Enemy& e = plr.enemies[0];
  e = {1, 2, 2, 72, 0, 2};
  plr.KeyX = 17;
  plr.KeyY = 19;
  game::CellAt(17, 19).CellType = game::kFloor;
  game::CellAt(18, 19).CellType = game::kGoal;
  game::CellAt(19, 19).CellType = game::kWall;
  plr.PlrTime = 1810;  // 30 seconds left when the goal is reached 10 updates later
  const float winTicks = plr.PlrWinTicks;

  TapRight();
  h.Update(5);
  EXPECT_EQ(plr.KeyState, 2);
  EXPECT_EQ(CountSound(3), 1);
  h.Update(5);
  EXPECT_EQ(plr.PlrX, 18);
  EXPECT_GT(plr.PlrWinTimer, 0);
  EXPECT_EQ(sounds, (std::vector<int>{6, 3, 5}));
  EXPECT_EQ(plr.PlrTime, 1800);
  EXPECT_EQ(e.EnemyActive, 0);

  h.Update(9);
  EXPECT_EQ(plr.PlrScore, 120);
  EXPECT_EQ(plr.PlrTime, 0);
  h.Update(48);
  EXPECT_EQ(plr.PlrWinTicks, winTicks + 49);
  EXPECT_EQ(plr.LevelSeed, 10410);
  h.Update();  // the celebration is over: the next level of the seed sequence
  EXPECT_EQ(plr.PlrWinTicks, winTicks + 50);
  EXPECT_EQ(plr.PlrScore, 120);
  EXPECT_EQ(plr.LevelSeed, 10410 + 1735);
  EXPECT_EQ(plr.PlrWinTimer, 0);
}

TEST_F(PlayTest, EnemiesCatchOnlyAfterTheFirstRoll) {
  DisableEnemies();
  // An enemy whose orbit passes through the blob's centre straight above the orbit's centre,
  // reaching it as its angle turns from -2 to 0.
  game::Enemy& e = plr.enemies[0];
  e = {1, 16, 22, 72, -2, 2};
  h.Update();
  EXPECT_EQ(plr.PlrDeathTimer, 0);
  EXPECT_TRUE(sounds.empty());

  e.EnemyAngle = -2;
  plr.PlrStarted = 1;
  game::ResetParticles();
  h.Update();
  EXPECT_GT(plr.PlrDeathTimer, 0);
  EXPECT_EQ(sounds, std::vector<int>{2});
  EXPECT_EQ(zolt::ZOLT_MusicPlaying, 0);
  int burst = 0;
  for (const game::Particle& p : game::part) burst += p.PartType == game::kPartSpark && p.PartColour == 1;
  EXPECT_EQ(burst, 64);
}

TEST_F(PlayTest, ClockShowsWholeSecondsAndEndsTheGameAtZero) {
  zolt::ZOLT_Font = 99;
  zolt::ZOLT_ImgD[99] = 128;
  struct Case {
    float time;
    int digits[2];  // glyph frames of the two digits ('0' is frame 16)
    bool ends;
  };
  // The time before the update; the update counts it down by one first. The last second
  // shows "00" for 60 updates, and the game ends in the update that takes the time below 0.
  const Case cases[] = {{0, {16, 16}, true},  {1, {16, 16}, false},   {60, {16, 16}, false},
                        {61, {16, 17}, false}, {3659, {22, 16}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    ReferenceLevel(*h.game);
    DisableEnemies();
    plr.PlrTime = c.time;
    h.Update();
    EXPECT_EQ(zolt::ZOLT_EndofGame > 0, c.ends);
    std::vector<int> frames;
    for (const ImageRecord& r : PublishedImages(99)) {
      if (r.x > 700 && r.y > 12 && r.y < 36) frames.push_back(r.frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{c.digits[0], c.digits[1]}));
  }
}

TEST_F(PlayTest, TilesDrawWallsAndTheGoalTwiceAndTheRouteOnlyWithTheHint) {
  DisableEnemies();
  const int theme = static_cast<int>(plr.TileTheme);
  auto countTiles = [&](int type) {
    int n = 0;
    for (const ImageRecord& r : PublishedImages(2)) n += r.frame == 17 + type + 3 * theme;
    return n;
  };
  int route = 0;
  for (int x = 0; x <= 30; ++x) {
    for (int y = 0; y <= 24; ++y) route += game::CellAt(x, y).CellType == game::kFloor && game::CellAt(x, y).CellStep > 0;
  }
  ASSERT_GT(route, 0);

  h.Update();  // level 4 on Normal: no hint
  EXPECT_EQ(countTiles(game::kFloor), 197);
  EXPECT_EQ(countTiles(game::kWall), 2 * 21);
  EXPECT_EQ(countTiles(game::kGoal), 2);

  plr.PlrLevel = 3;  // below 4 on Normal: the route is drawn twice
  h.Update();
  EXPECT_EQ(countTiles(game::kFloor), 197 + route);
}

// --- The score strip above the play field ---

class ScoreStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness::Get();  // the game points the strip at its player record when it is created
    ResetToPlay();
    zolt::ZOLT_Font = 99;
    zolt::ZOLT_ImgD[99] = 128;
    zolt::ZOLT_Score.fill(0);
    zolt::ZOLT_OnScore.fill(0);
  }
  void TearDown() override { zolt::ZOLT_Score.fill(0); }

  struct Line {
    std::string text;
    float red, green, blue;
  };
  // The text written around x on the line centred at y, with the colour of its first glyph.
  static Line TextAt(float x, float y) {
    Line line{"", -1, -1, -1};
    for (int n = 0; n < zolt::Sprtup; ++n) {
      const float* r = &zolt::ZOLT_Draw[n * zolt::kRecordFloats];
      if (r[zolt::Kind] != static_cast<float>(zolt::KindImage) || r[zolt::ImageSlot] != 99) continue;
      if (std::fabs(r[zolt::P2] - y) > 1 || std::fabs(r[zolt::P1] - x) > 60) continue;
      if (line.text.empty()) line = {"", r[zolt::StyleRed], r[zolt::StyleGreen], r[zolt::StyleBlue]};
      line.text += static_cast<char>(r[zolt::P3] + 32);
    }
    return line;
  }
  static Line Strip(float score) {
    world.plr.PlrScore = score;
    world.plr.PlrScoreShown = score;
    zolt::Sprtup = 0;
    zolt::ShowScores(1, 1, 0, 0, 0, 0);
    return TextAt(400 + 128, 24);
  }
};

TEST_F(ScoreStripTest, LocalTargetIsTheNextScoreToBeatWithItsPlace) {
  const int best[] = {500, 400, 300};
  for (int i = 0; i < 3; ++i) zolt::ZOLT_Score[20 * 2 + i] = best[i];
  struct Case {
    float score;
    const char* target;
    const char* place;
    bool beyond;  // drawn in blue once the best is passed
  };
  const Case cases[] = {
      {0, "300", "3rd", false},   {350, "400", "2nd", false}, {400, "400", "2nd", false},
      {499, "500", "1st", false}, {600, "500", "1st", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    const Line target = Strip(c.score);
    EXPECT_EQ(target.text, c.target);
    EXPECT_EQ(TextAt(400 + 128, 8).text, c.place);
    EXPECT_EQ(target.red, c.beyond ? 100 : 255);
    EXPECT_EQ(target.blue, c.beyond ? 255 : 100);
  }
  // No online reply: nothing is shown on the online side.
  EXPECT_EQ(TextAt(400 - 128, 24).text, "");
}

TEST_F(ScoreStripTest, EmptyTableAimsAtZeroInBlue) {
  const Line target = Strip(0);
  EXPECT_EQ(target.text, "0");
  EXPECT_EQ(target.red, 100);
  EXPECT_EQ(TextAt(400 + 128, 8).text, "1st");
}

TEST_F(ScoreStripTest, ShownScoreCountsUpAndSettlesOnTheScore) {
  world.plr.PlrScore = 120;
  world.plr.PlrScoreShown = 0;
  zolt::ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(world.plr.PlrScoreShown, 20);
  for (int i = 0; i < 40; ++i) zolt::ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_EQ(world.plr.PlrScoreShown, 120);
  zolt::Sprtup = 0;
  zolt::ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_EQ(TextAt(400, 16).text, "120");

  zolt::ZOLT_ScreenshotMode = 1;  // the strip is hidden
  zolt::Sprtup = 0;
  zolt::ShowScores(1, 1, 0, 0, 0, 0);
  zolt::ZOLT_ScreenshotMode = 0;
  EXPECT_EQ(zolt::Sprtup, 0);
}

}  // namespace
