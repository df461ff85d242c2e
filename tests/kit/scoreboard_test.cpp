// scoreboard_test.cpp: the title's local and online score boards and the play screen's score
// strip, drawn from empty and from filled tables.
#include <cmath>
#include <string>

#include "kit/menu.h"
#include "kit/screens/scoreboard.h"
#include "kit/scores.h"
#include "kit_support.h"

using namespace zolt;
using kittest::Queued;

namespace {

struct Img {
  float x, y;
  int frame;
  float sizeX, red, green, blue;
};

// Image records of a slot queued so far.
std::vector<Img> Images(int slot) {
  std::vector<Img> out;
  for (int n = 0; n < Sprtup; ++n) {
    const float* r = Queued(n);
    if (r[Kind] == float(KindImage) && r[ImageSlot] == slot) {
      out.push_back({r[P1], r[P2], int(r[P3]), r[StyleSizeX], r[StyleRed], r[StyleGreen], r[StyleBlue]});
    }
  }
  return out;
}

// The text of the glyphs queued on the line centred at y (within half a pixel) between x0 and
// x1, left to right. The local board lies right of the screen's middle in these tests, the
// mirrored online board left of it.
std::string Line(float y, float x0 = 400, float x1 = 1e9f) {
  std::string out;
  for (const Img& g : Images(99)) {
    if (std::fabs(g.y - y) < 0.5f && g.x >= x0 && g.x <= x1) out += char(g.frame + 32);
  }
  return out;
}
std::string OnlineLine(float y) { return Line(y, -1e9f, 400); }

// x of the first glyph on the line centred at y.
float LineStart(float y) {
  for (const Img& g : Images(99)) {
    if (std::fabs(g.y - y) < 0.5f) return g.x;
  }
  return NAN;
}

class ScoreboardTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ZOLT_Font = 99;
    ZOLT_ImgD[99] = 128;
    ZOLT_ImgD[82] = ZOLT_ImgD[74] = 1;
    ZOLT_ImgD[90] = 16;
    ZOLT_Score.fill(0);
    ZOLT_OnScore.fill(0);
    ZOLT_OnName.fill(String());
    ZOLT_OnlineBoard = 0;
    ZOLT_LastPlay = 0;
    ZOLT_LastRank = -1;
    ZOLT_MenuPos[MenuLevelPick] = 1;  // Normal: game type 2, row 40
    ZOLT_MenuPos[MenuLevelCount] = 3;
    // 270 ms: the wobble is sin(90) = 1 sideways and -cos(60) = -0.5 up and down.
    host->now = 0.27;
  }
  void TearDown() override {
    ZOLT_OnlineBoard = 0;
    ZOLT_ScorePlayer = {};
    KitTest::TearDown();
  }
};

TEST_F(ScoreboardTest, ScoresAreRightJustifiedInEightCharacters) {
  EXPECT_EQ(ScoreText(123), S("     123"));
  EXPECT_EQ(ScoreText(0), S("       0"));
  EXPECT_EQ(ScoreText(12345678), S("12345678"));
  EXPECT_EQ(ScoreText(123456789), S("23456789"));  // only the last eight show
}

TEST_F(ScoreboardTest, EmptyTableShowsZerosAndTheChartAtTheFloor) {
  Draw_Scoreboard(800, 410, 0, 0);  // as the open difficulty menu places it: yy = 314
  ASSERT_EQ(Images(82).size(), 1u);  // no online board without a reply
  EXPECT_EQ(Images(82)[0].x, 800);
  EXPECT_EQ(Line(314), "Top5");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Line(314 + 40 + 28 * i), "0") << i;
  const std::vector<Img> markers = Images(74);
  ASSERT_EQ(markers.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(markers[k].x, 800 - 100 + 22 * k);
    EXPECT_FLOAT_EQ(markers[k].y, 600 - 78);
    Ink(k + 1, 1);  // red, orange, yellow, green, cyan
    EXPECT_EQ(markers[k].red, ZOLT_DrawStyle[StyleRed]);
    EXPECT_EQ(markers[k].green, ZOLT_DrawStyle[StyleGreen]);
    EXPECT_EQ(markers[k].blue, ZOLT_DrawStyle[StyleBlue]);
  }
  EXPECT_TRUE(Images(99).size() > 0);
  EXPECT_EQ(OnlineLine(314 + 30), "");  // no online rows either
}

TEST_F(ScoreboardTest, FilledTablesShowRowsTheChartAndTheMirroredOnlineBoard) {
  const int best[5] = {400, 300, 123, 100, 50};
  const int last[5] = {400, 200, 0, 100, 300};
  const int online[5] = {1000, 900, 400, 350, 300};  // the third equals the local best: it wobbles
  for (int i = 0; i < 5; ++i) {
    ZOLT_Score[40 + i] = best[i];
    ZOLT_Score[45 + i] = last[i];
    ZOLT_OnScore[40 + i] = online[i];
    ZOLT_OnName[40 + i] = S("Player") + ToString(i);
  }
  ZOLT_Score[20] = 999;    // another difficulty's row is not shown
  ZOLT_LastPlay = 2;
  ZOLT_LastRank = 2;  // the 123 row wobbles
  ZOLT_OnlineBoard = 1;
  Draw_Scoreboard(800, 410, 0, 0);

  // Local rows, centred at x - 56; the last result's row moved by the wobble.
  for (int i = 0; i < 5; ++i) {
    const float y = 314 + 40 + 28 * i - (i == 2 ? 0.5f : 0);
    EXPECT_EQ(Line(y), std::to_string(best[i])) << i;
  }
  // "     123" at size 0.5 is centred on x - 56 + 3: its first glyph ("1") lies right of it by
  // half the measure of the spaces and digits before the last (as the writer centres).
  const float plain = LineStart(314 + 40 + 28 * 3);  // "     100"
  EXPECT_FLOAT_EQ(LineStart(314 + 40 + 28 * 2 - 0.5f), plain + 3);

  const std::vector<Img> markers = Images(74);
  ASSERT_EQ(markers.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(markers[k].y, 600 - 78 - 40.0f * last[k] / 400) << k;

  // The online board: mirrored to x' = 0, flipped, names from x' + 6, scores at x' + 56.
  const std::vector<Img> boards = Images(82);
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[1].x, 0);
  EXPECT_EQ(boards[1].sizeX, -1);
  EXPECT_EQ(Line(314), "Top5");
  EXPECT_EQ(OnlineLine(314), "Online");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const float wobble = i == 2 ? -0.5f : 0;
    const float rowY = 314 + 30 + 38 * i + wobble;
    EXPECT_EQ(OnlineLine(rowY), "Player" + std::to_string(i));
    EXPECT_EQ(OnlineLine(rowY + 16), std::to_string(ZOLT_OnScore[40 + i]));
  }
}

TEST_F(ScoreboardTest, LongOnlineNamesAreCutToANamesLength) {
  ZOLT_OnlineBoard = 1;
  ZOLT_OnScore[40] = 10;
  ZOLT_OnName[40] = S("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  Draw_Scoreboard(800, 410, 0, 0);
  EXPECT_EQ(OnlineLine(314 + 30), "ABCDEFGHIJKLM");
}

TEST_F(ScoreboardTest, BoardsFollowTheirFlagsAndTheSelection) {
  ZOLT_OnlineBoard = 1;
  ZOLT_Score[40] = 77;
  struct Case {
    int hideOnline, onlineOnly, pick;
    size_t boards;
    bool rows;
  };
  const Case cases[] = {
      {0, 0, 1, 2, true}, {1, 0, 1, 1, true}, {0, 1, 1, 1, true},
      {0, 0, 3, 2, false},  // beyond the menu's entries: board pictures and titles only
      {0, 0, -1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hideOnline << c.onlineOnly << c.pick);
    Sprtup = 0;
    ZOLT_MenuPos[MenuLevelPick] = c.pick;
    Draw_Scoreboard(800, 410, c.hideOnline, c.onlineOnly);
    EXPECT_EQ(Images(82).size(), c.boards);
    EXPECT_EQ(Images(74).size(), c.rows && c.onlineOnly == 0 ? 5u : 0u);
    if (c.onlineOnly == 0) {
      EXPECT_EQ(Line(314 + 40), c.rows ? "77" : "");
    }
  }
}

// --- The play screen's score strip ---

class ScoreStripTest : public ScoreboardTest {
 protected:
  float score = 0, lives = 3, shown = 0;
  void SetUp() override {
    ScoreboardTest::SetUp();
    ZOLT_ScorePlayer = {&score, &lives, &shown};
    ZOLT_GameType = 2;
  }
  struct Target {
    std::string value, label;
    float red, green, blue;
  };
  // The target text at (x, 24) and its label at (x, 8).
  Target TargetAt(float x) {
    Target t{"", "", -1, -1, -1};
    for (const Img& g : Images(99)) {
      if (std::fabs(g.x - x) > 60) continue;
      if (g.y == 24) {
        t.value += char(g.frame + 32);
        t.red = g.red;
        t.green = g.green;
        t.blue = g.blue;
      }
      if (g.y == 8) t.label += char(g.frame + 32);
    }
    return t;
  }
};

TEST_F(ScoreStripTest, TargetsAreTheNextScoreToBeatOnlineAndLocally) {
  const int local[5] = {500, 300, 300, 0, 0};
  for (int i = 0; i < 5; ++i) {
    ZOLT_Score[40 + i] = local[i];
    ZOLT_OnScore[40 + i] = 900 - 100 * i;
    ZOLT_OnName[40 + i] = S("On") + ToString(i + 1);
  }
  struct Case {
    float score;
    const char* online;
    const char* onlineName;
    const char* local;
    const char* place;
    bool localBlue;
  };
  const Case cases[] = {
      {0, "500", "On5", "300", "3rd", false},
      {300, "500", "On5", "300", "3rd", false},  // equal is not above: still the target
      {301, "500", "On5", "500", "1st", false},
      {501, "600", "On4", "500", "1st", true},
      {901, "900", "On1", "500", "1st", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    Sprtup = 0;
    score = shown = c.score;
    ShowScores(1, 1, 0, 0, 0, 0);
    const Target online = TargetAt(400 - 128), mine = TargetAt(400 + 128);
    EXPECT_EQ(online.value, c.online);
    EXPECT_EQ(online.label, c.onlineName);
    EXPECT_EQ(mine.value, c.local);
    EXPECT_EQ(mine.label, c.place);
    EXPECT_EQ(mine.blue == 255, c.localBlue);
  }
  // Above every online score the online target turns blue as well.
  score = shown = 901;
  Sprtup = 0;
  ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_EQ(TargetAt(400 - 128).blue, 255);
}

TEST_F(ScoreStripTest, EmptyTablesAndScreenshotMode) {
  score = 250;
  shown = 0;
  ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(shown, 250 - 250.0f * 5 / 6);  // a sixth of the way per update
  EXPECT_EQ(TargetAt(400 - 128).value, "");      // no online reply: no online target
  const Target mine = TargetAt(400 + 128);
  EXPECT_EQ(mine.value, "0");
  EXPECT_EQ(mine.label, "1st");
  EXPECT_EQ(mine.blue, 255);
  EXPECT_EQ(Images(90).size(), 3u);  // three lives

  ZOLT_ScreenshotMode = 1;
  Sprtup = 0;
  ShowScores(1, 1, 0, 0, 0, 0);
  EXPECT_EQ(Sprtup, 0);
}

}  // namespace
