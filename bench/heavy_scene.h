// heavy_scene.h: the busiest scene of play, for benchmarks: the reference level generated on Hard
// as a fourth level (seven enemies circling) with all 250 particle slots in use, and right held
// against a wall so that the input is read and refused in every update.
#pragma once

#include "game/my_game.h"
#include "game/particles.h"
#include "game/world.h"
#include "host/input_device.h"
#include "kit/controls.h"
#include "kit/frame.h"
#include "kit/modes.h"

namespace bench {

// Puts the started game into the scene; returns the enemies taking part.
inline int SetUpHeavyPlay(MyGame& game) {
  zolt::ZOLT_Loader = 0;
  zolt::ZOLT_GameMode = 10;
  zolt::ZOLT_EndofGame = 0;
  zolt::ZOLT_GameType = 3;
  zolt::jscrw = 800;
  zolt::jscrh = 600;
  game::ClearWorld();
  game::Player& plr = game::world.plr;
  plr.LevelSeed = 8675;
  plr.PlrLevel = 3;
  game.NewLevel();
  int active = 0;
  for (const game::Enemy& e : plr.enemies) active += e.EnemyActive == 1;

  // A full pool of sparks that stay where they are and never fade out.
  for (int i = 0; i < game::kParticleCount; ++i) game::ThrowParticle(100.0f + i, 300, game::kPartSpark, i % 9 + 1, 0, 0);
  for (game::Particle& p : game::part) p.PartLife = 1e9f;

  game::CellAt(static_cast<int>(plr.PlrX) + 1, static_cast<int>(plr.PlrY)).CellType = game::kWall;
  input::device->keyDown[KEY_RIGHT] = true;
  return active;
}

// Before each update: the level never times out and the enemies never catch the blob.
inline void KeepHeavyPlayGoing() {
  game::world.plr.PlrTime = 3000;
  game::world.plr.PlrStarted = 0;
}

}  // namespace bench
