// scores.cpp: SKELETON - replaced later.
#include "kit/scores.h"

#include "kit/modes.h"

namespace zolt {
int SetGameNumber(int number) { ZOLT_GameNum = number; return 0; }
int SendScores(int) { return 0; }
int ShowScores(int, int, int, int, int, int) { return 0; }
}  // namespace zolt
