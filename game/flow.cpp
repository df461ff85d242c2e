// flow.cpp: SKELETON - replaced by the game flow implementation.
#include "game/my_game.h"

int MyGame::LoadScreen() { return 0; }
int MyGame::MainMenu() { return 0; }
int MyGame::InGame() { return 0; }
int MyGame::GameOver() { return 0; }
int MyGame::GotoGame() { return 0; }
int MyGame::GotoMenu() { return 0; }
