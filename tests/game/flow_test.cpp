// flow_test.cpp: the screens around play: loading, the title menu, pausing, the end-of-game
// sequence, and a whole run from creation to the end of a game and back to the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "game_harness.h"
#include "kit/profile.h"
#include "kit/text.h"
#include "net/async_event.h"

using namespace harness;
using game::world;

namespace {

class FlowTest : public ::testing::Test {
 protected:
  Harness& h = Harness::Get();
  void SetUp() override { ResetToPlay(); }

  // Glyph frames queued for the font in this update on the text line centred at y.
  static std::vector<int> GlyphsOnLine(float y) {
    std::vector<int> frames;
    for (int n = 0; n < zolt::Sprtup; ++n) {
      const float* r = &zolt::ZOLT_Draw[n * zolt::kRecordFloats];
      if (r[zolt::Kind] == static_cast<float>(zolt::KindImage) && r[zolt::ImageSlot] == 99 && std::fabs(r[zolt::P2] - y) < 1) {
        frames.push_back(static_cast<int>(r[zolt::P3]));
      }
    }
    return frames;
  }
  static std::vector<int> Frames(const std::string& text) {
    std::vector<int> frames;
    for (char c : text) frames.push_back(c - 32);
    return frames;
  }
};

TEST_F(FlowTest, EndSequenceShowsTheWordsOfItsReason) {
  zolt::ZOLT_Font = 99;
  zolt::ZOLT_ImgD[99] = 128;
  struct Case {
    int reason;
    const char* first;
    const char* second;
  };
  const Case cases[] = {{0, "Game", "Over"}, {2, "Quit", "Game"}, {7, "Game", "Over"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    zolt::ZOLT_EndofGame = 45;  // words in place: first 36 above the middle, second 36 below
    zolt::ZOLT_EndReason = c.reason;
    zolt::Sprtup = 0;
    h.game->GameOver();
    EXPECT_EQ(GlyphsOnLine(300 - 36), Frames(c.first));
    EXPECT_EQ(GlyphsOnLine(300 + 36), Frames(c.second));
  }
}

TEST_F(FlowTest, BackPausesAndResumesPlayButNotWhileTheGameEnds) {
  ReferenceLevel(*h.game);
  DisableEnemies();
  zolt::ZOLT_MusicPlaying = 1;
  const float time = world.plr.PlrTime;
  Harness::Hold(KEY_ESCAPE);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_Paused, 1);
  EXPECT_EQ(zolt::ZOLT_MusicPlaying, 2);
  const float pausedAt = world.plr.PlrTime;
  EXPECT_EQ(pausedAt, time - 1);  // play ran in the update that paused
  h.Update(3);                    // still held: no second toggle
  EXPECT_EQ(zolt::ZOLT_Paused, 1);
  Harness::Hold(KEY_ESCAPE, false);
  h.Update(2);
  EXPECT_EQ(world.plr.PlrTime, pausedAt);  // play does not run while paused
  Harness::Hold(KEY_ESCAPE);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_Paused, 0);
  EXPECT_EQ(zolt::ZOLT_MusicPlaying, 1);
  Harness::Hold(KEY_ESCAPE, false);
  h.Update();
  EXPECT_LT(world.plr.PlrTime, pausedAt);

  // During the end sequence the pause is cleared in the same update.
  zolt::ZOLT_EndofGame = 1;
  zolt::kdis.fill(0);
  Harness::Hold(KEY_ESCAPE);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_Paused, 0);
}

TEST_F(FlowTest, TouchNearTheTopLeftCornerPresses) {
  struct Case {
    float x, y;
    int paused;
  };
  const Case cases[] = {{30, 30, 1}, {40, 40, 0}, {0, 48, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    zolt::ZOLT_Paused = 0;
    zolt::mdis.fill(0);
    zolt::ZOLT_Touch.fill(0);
    zolt::ZOLT_Touch[zolt::TouchHeld] = 1;
    zolt::ZOLT_Touch[zolt::TouchPosX] = c.x;
    zolt::ZOLT_Touch[zolt::TouchPosY] = c.y;
    h.game->InGame();
    EXPECT_EQ(zolt::ZOLT_Paused, c.paused);
  }
  zolt::ZOLT_Touch.fill(0);
}

// A whole run: creation, loading with the real data folder, the title menu, a game on Hard that
// runs out of time, the end sequence and the return to the menu with the score recorded.
TEST_F(FlowTest, FromCreationThroughAGameAndBackToTheMenu) {
  // The profile is saved in the working directory: keep it away from other tests' files.
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  const fs::path scratch = fs::temp_directory_path() / ("gorbulin_flow_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  fs::current_path(scratch);
  struct Restore {
    fs::path home, scratch;
    ~Restore() {
      fs::current_path(home);
      fs::remove_all(scratch);
    }
  } restore{home, scratch};

  h.game->OnCreate();
  sounds.clear();
  EXPECT_EQ(zolt::ZOLT_Loader, 1);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_Loader, 2);
  EXPECT_NE(zolt::ZOLT_Font, 0);

  // Caption dots: ZOLT_Loader mod 4, plus one, on each side of "Loading".
  const int dots[] = {4, 1, 2, 3};
  for (int want : dots) {
    h.Update();
    int count = 0;
    for (const ImageRecord& r : PublishedImages(99)) count += r.frame == '.' - 32;
    EXPECT_EQ(count, 2 * want) << "loader " << zolt::ZOLT_Loader;
  }
  EXPECT_EQ(CountSound(96), 1);  // played at step 5

  // The logo's tiles fall into place: the bottom-left one from step 23, the top-right from 33.
  const float x0 = 400 - 239.85f, y0 = 300 - 239.85f;
  auto tileY = [](int frame) {
    for (const ImageRecord& r : PublishedImages(95)) {
      if (r.frame == frame) return r.y;
    }
    return NAN;
  };
  while (zolt::ZOLT_Loader < 23) h.Update();
  EXPECT_FLOAT_EQ(tileY(32 * 31), y0 + 15.99f * 31);
  EXPECT_LT(tileY(31), y0);
  while (zolt::ZOLT_Loader < 33) h.Update();
  EXPECT_FLOAT_EQ(tileY(31), y0);
  EXPECT_FLOAT_EQ(PublishedImages(95).front().x, x0);

  while (zolt::ZOLT_Loader != 61) h.Update();
  h.Update();  // the 61st step ends loading and shows the menu in the same update
  EXPECT_EQ(zolt::ZOLT_Loader, 0);
  EXPECT_FALSE(PublishedImages(69).empty());
  EXPECT_EQ(zolt::ZOLT_ImgD[2], 49);  // the last picture of the schedule: the play sprites
  if (std::filesystem::exists(std::filesystem::path(Narrow(h.host->appDirectory)) / "data/527/gfx.png")) {
    EXPECT_NE(zolt::ZOLT_Img[2], nullptr);
    EXPECT_NE(zolt::ZOLT_Img[95], nullptr);
    for (int slot : {1, 2, 3, 5, 6, 7, 96, 98, 99}) EXPECT_NE(zolt::ZOLT_SFX[slot], nullptr) << slot;
  }

  // Title: "Start Game" opens the difficulty menu, where Normal is preselected; one press down
  // moves to Hard, confirm starts it.
  sounds.clear();
  EXPECT_EQ(zolt::ZOLT_MenuPos[1], 0);
  Harness::Hold(KEY_ENTER);
  h.Update();
  Harness::ReleaseAll();
  h.Update();
  EXPECT_EQ(zolt::ZOLT_MenuPos[0], 2);
  Harness::Hold(KEY_DOWN);
  h.Update();
  Harness::ReleaseAll();
  h.Update();
  EXPECT_EQ(zolt::ZOLT_MenuPos[2], 2);
  Harness::Hold(KEY_ENTER);
  h.Update();
  Harness::ReleaseAll();
  EXPECT_EQ(sounds, (std::vector<int>{99, 98, 99}));
  EXPECT_EQ(zolt::ZOLT_GameMode, 11);
  EXPECT_EQ(zolt::ZOLT_GameType, 3);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_GameMode, 10);
  for (int i = 0; i < 600 && h.game->LevelReady == 0; ++i) h.Update();
  ASSERT_EQ(h.game->LevelReady, 1);
  EXPECT_EQ(world.plr.PlrLevel, 1);

  // Time runs out: the end sequence leaves play in its 90th update and is over after 160.
  const int gamesBefore = zolt::ZOLT_Set[zolt::GamesPlayed];
  world.plr.PlrTime = 0;  // the clock passes zero in the next update
  h.Update();
  ASSERT_GT(zolt::ZOLT_EndofGame, 0);
  sounds.clear();
  while (zolt::ZOLT_EndofGame < 89) h.Update();
  EXPECT_EQ(zolt::ZOLT_GameMode, 10);
  EXPECT_EQ(CountSound(96), 1);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_GameMode, 1);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_GameMode, 0);
  EXPECT_EQ(zolt::ZOLT_Set[zolt::GamesPlayed], gamesBefore + 1);
  EXPECT_TRUE(fs::exists(scratch / ".kestlestate"));  // the profile was saved with the score
  while (zolt::ZOLT_EndofGame > 0 && zolt::ZOLT_EndofGame <= 160) h.Update();
  EXPECT_EQ(zolt::ZOLT_EndofGame, 0);
  EXPECT_EQ(zolt::ZOLT_GameMode, 0);
}

// Counts the dispatches it sees; can run a whole update from inside one.
class CountingSource : public IAsyncEventSource {
 public:
  void UpdateAsyncEvents() override {
    ++updates;
    if (nested) nested();
  }
  int updates = 0;
  std::function<void()> nested;
};

TEST_F(FlowTest, EachUpdateDeliversNetworkCompletionsOnceAtItsEnd) {
  auto source = std::make_shared<CountingSource>();
  asyncevent::AddAsyncEventSource(source);
  h.Update();
  EXPECT_EQ(source->updates, 1);
  // An update run from inside a completion does not dispatch a second time.
  source->nested = [&] { h.Update(); };
  h.Update();
  EXPECT_EQ(source->updates, 2);
  asyncevent::RemoveAsyncEventSource(source.get());
}

}  // namespace
