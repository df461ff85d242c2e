// scoreboard.cpp: the local and online score boards of the title screen.
#include "kit/screens/scoreboard.h"

#include <cmath>

#include "app/app.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/menu.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "kit/text.h"

namespace zolt {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180;
// Names are 13 characters; a longer one from the score server is cut so that it stays on its
// board.
constexpr int kNameLength = 13;

// The wobble of the row that matches the last result: a few pixels sideways, one up and down.
float WobbleX() { return static_cast<float>(3 * std::sin(app::Millisecs() / 3.0 * kDegrees)); }
float WobbleY() { return static_cast<float>(-std::cos(app::Millisecs() / 4.5 * kDegrees)); }

}  // namespace

String ScoreText(int score) { return Right(S("            ") + ToString(score), kScoreWidth); }

int Draw_Scoreboard(float x, float y, int hideOnline, int onlineOnly) {
  const int t = ZOLT_MenuPos[MenuLevelPick] + 1;  // game type of the selected difficulty
  const float yy = std::trunc(y - 96);
  const int row = 20 * t;
  // The rows only for a difficulty the menu offers, and only where the tables have its row.
  const bool rows = ZOLT_MenuPos[MenuLevelPick] >= 0 && ZOLT_MenuPos[MenuLevelPick] < ZOLT_MenuPos[MenuLevelCount] &&
                    row + kRowLength <= static_cast<int>(ZOLT_Score.size());

  if (onlineOnly == 0) {
    ResetDraw();
    DrawImg(82, x, y, 0);
    SetSize(0.5f);
    Text(x - 64, yy, S("Top 5"), 1, 1);
    if (rows) {
      for (int i = 0; i < 5; ++i) {
        float rx = x - 56, ry = yy + 40 + 28 * i;
        if (t == ZOLT_LastPlay && i == ZOLT_LastRank) {
          rx += WobbleX();
          ry += WobbleY();
        }
        Text(rx, ry, ScoreText(ZOLT_Score[row + kRowBest + i]), 1, 1);
      }
      // The last five results as markers that stand higher the closer each came to the best.
      const int best = ZOLT_Score[row + kRowBest];
      const float m = best != 0 ? static_cast<float>(best) : 1;
      SetSize(0.4f);
      for (int k = 0; k < 5; ++k) {
        Ink(k + 1, 1);
        SetRot(15.0f * k);
        const float height = 40.0f * static_cast<float>(ZOLT_Score[row + kRowLast + k]) / m;
        DrawImg(74, x - 100 + 22 * k, jscrh - 78 - height, 0);
      }
    }
  }

  if (ZOLT_OnlineBoard == 1 && hideOnline == 0) {
    const float xm = jscrw - x;  // mirrored
    ResetDraw();
    SetSize(-1, 1);  // the board picture flipped left to right
    DrawImg(82, xm, y, 0);
    SetSize(0.45f);
    Text(xm + 64, yy, S("Online"), 1, 1);
    if (rows) {
      for (int i = 0; i < 5; ++i) {
        float rx = xm + 56, ry = yy + 30 + 38 * i;
        if (ZOLT_OnScore[row + i] == ZOLT_Score[row + kRowBest]) {
          rx += WobbleX();
          ry += WobbleY();
        }
        Text(rx - 50, ry, Left(ZOLT_OnName[row + i], kNameLength), 0, 1);
        Text(rx, ry + 16, ScoreText(ZOLT_OnScore[row + i]), 1, 1);
      }
    }
  }
  return 0;
}

}  // namespace zolt
