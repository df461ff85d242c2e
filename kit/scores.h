// scores.h: the online score tables and the play screen's score strip. The exchange that fills
// the tables is in kit/online.h.
#pragma once

#include <array>

#include "host/zu_string.h"

namespace zolt {

inline int ZOLT_CanSend = 1;      // 1 when a score exchange may start, 0 while one is in flight
inline int ZOLT_ForceSend = 0;    // 1 asks the next update to send the scores at once
inline int ZOLT_OnlineBoard = 0;  // 1 once the online tables hold a reply
// Online best five per game type t at entries 20t .. 20t + 4, best first, with the names beside.
inline std::array<int, 10000> ZOLT_OnScore{};
inline std::array<String, 10000> ZOLT_OnName{};

// The player's score fields the strip reads (the game points these at its player record): the
// score, the lives and the score as shown, which the strip eases toward the score.
struct ScorePlayer {
  float* score = nullptr;
  float* lives = nullptr;
  float* shown = nullptr;
};
inline ScorePlayer ZOLT_ScorePlayer;

// Puts every global above back to its start-up value: empty online tables, sending allowed, no
// player fields (see ResetKit in kit/reset.h).
inline void ResetScoreGlobals() {
  ZOLT_CanSend = 1;
  ZOLT_ForceSend = 0;
  ZOLT_OnlineBoard = 0;
  ZOLT_OnScore.fill(0);
  ZOLT_OnName.fill(String());
  ZOLT_ScorePlayer = ScorePlayer{};
}

// The score strip at the top of the play screen: the eased score, the lives and the next score
// to beat online and in the local best five. spare and the further players' flags are unused.
int ShowScores(int showLives, int spare, int more2, int more3, int more4, int more5);

}  // namespace zolt
