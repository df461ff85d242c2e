// my_game.cpp: SKELETON - replaced by the kit frame-cycle implementation.
#include "game/my_game.h"

int MyGame::OnCreate() { app::SetUpdateRate(60); return 0; }
int MyGame::OnResume() { return 0; }
int MyGame::OnUpdate() { return 0; }
int MyGame::OnRender() { return 0; }
