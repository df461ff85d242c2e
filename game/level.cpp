// level.cpp: SKELETON - replaced by the level generation implementation.
#include "game/my_game.h"

int MyGame::NewLevel() { return 0; }
int MyGame::isSolid(int, int) { return 0; }
