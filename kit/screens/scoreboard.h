// scoreboard.h: the title screen's score boards: the local best five of the selected
// difficulty with a chart of the last five results, and the online best five beside it.
#pragma once

#include "host/zu_string.h"

namespace zolt {

// Characters a score is shown in, right-justified: "     123".
inline constexpr int kScoreWidth = 8;

// A score right-justified in kScoreWidth characters (a longer number shows its last digits).
String ScoreText(int score);

// Draws the local board at (x, y) and, once the online tables hold a reply and hideOnline is
// 0, the online board mirrored to jscrw - x. onlineOnly not 0 skips the local board. The rows
// and the chart show the difficulty selected in the difficulty menu.
int Draw_Scoreboard(float x, float y, int hideOnline, int onlineOnly);

}  // namespace zolt
