// play.cpp: SKELETON - replaced by the play implementation.
#include "game/my_game.h"

int MyGame::Game() { return 0; }
