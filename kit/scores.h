// scores.h: the game number, the online score exchange and the score displays.
#pragma once

namespace zolt {

inline int ZOLT_CanSend = 0;
inline int ZOLT_ForceSend = 0;

int SetGameNumber(int number);
// Starts a score exchange when one is due; the online exchange is not built yet, so this does
// nothing more.
int SendScores(int force);
// The in-game score strip.
int ShowScores(int showLives, int spare, int more2, int more3, int more4, int more5);

}  // namespace zolt
