// main.cpp: process entry of Gorbulin.
#include <memory>

#include "game/my_game.h"
#include "host/glfw_game.h"

int main(int argc, char** argv) {
  ZuKestleGame::Main(argc, const_cast<const char**>(argv), [] { std::make_shared<MyGame>()->New(); });
  return 0;
}
