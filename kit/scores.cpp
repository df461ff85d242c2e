// scores.cpp: the play screen's score strip.
#include "kit/scores.h"

#include <cmath>

#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/text.h"

namespace zolt {

namespace {

// The next score to beat in a best-five row starting at `first`: the lowest of the 5th to 2nd
// entries that is set and not below `score`, else the 1st. place is 1..5.
struct Target {
  int score;
  int place;
};

template <typename Table>
Target NextTarget(const Table& table, int first, int score) {
  for (int place = 5; place >= 2; --place) {
    const int v = table[first + place - 1];
    if (v != 0 && v >= score) return {v, place};
  }
  return {table[first], 1};
}

const char* PlaceName(int place) {
  static const char* const kPlaces[] = {"1st", "2nd", "3rd", "4th", "5th"};
  return kPlaces[place - 1];
}

}  // namespace

int ShowScores(int showLives, int spare, int more2, int more3, int more4, int more5) {
  if (ZOLT_ScreenshotMode != 0 || !ZOLT_ScorePlayer.score) return 0;
  const float score = *ZOLT_ScorePlayer.score;
  float& shownScore = *ZOLT_ScorePlayer.shown;
  const float cx = static_cast<float>(jscrw / 2);

  ResetDraw();
  if (showLives == 1) {
    const int lives = static_cast<int>(*ZOLT_ScorePlayer.lives);
    if (lives > 0) DrawImg(90, cx - 16, 36, 8);
    if (lives > 1) DrawImg(90, cx, 36, 8);
    if (lives > 2) DrawImg(90, cx + 16, 36, 8);
  }

  // The shown score covers a sixth of the way per update and snaps once within 1.
  shownScore -= (shownScore - score) / 6;
  if (std::fabs(shownScore - score) < 1) shownScore = score;

  SetSize(0.75f, 0.75f);
  SetCol(100, 255, 100, 0.75f);
  Text(cx, 16, ToString(static_cast<long long>(shownScore)), 1, 1);

  SetSize(0.35f, 0.35f);
  const int shown = static_cast<int>(shownScore);
  const int t = ZOLT_GameType;
  if (t < 0 || 20 * t + 4 >= static_cast<int>(ZOLT_Score.size())) return 0;
  const int row = 20 * t;

  if (ZOLT_OnScore[row] > 0) {
    SetCol(255, 255, 100);
    const Target target = NextTarget(ZOLT_OnScore, row, shown);
    if (target.place == 1 && shown > ZOLT_OnScore[row]) SetCol(100, 180, 255);
    Text(cx - 128, 24, ToString(target.score), 1, 1);
    SetCol(255, 180, 100, 0.75f);
    Text(cx - 128, 8, ZOLT_OnName[row + target.place - 1], 1, 1);
  }

  SetCol(255, 255, 100);
  const Target local = NextTarget(ZOLT_Score, row, shown);
  if (local.place == 1 && (shown > ZOLT_Score[row] || ZOLT_Score[row] == 0)) SetCol(100, 180, 255);
  Text(cx + 128, 24, ToString(local.score), 1, 1);
  SetCol(255, 180, 100, 0.75f);
  Text(cx + 128, 8, S(PlaceName(local.place)), 1, 1);
  return 0;
}

}  // namespace zolt
