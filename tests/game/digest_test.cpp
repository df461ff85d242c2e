// digest_test.cpp: the run digest that a recorded run and its replay print: the same state gives
// the same digest, and any difference in what it covers, down to a fraction or the sign of
// zero, gives another.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/particles.h"
#include "game/replay.h"
#include "game/world.h"
#include "kit/modes.h"
#include "kit/random.h"
#include "kit/scores.h"

namespace {

TEST(Digest, EveryDifferenceInTheStateChangesIt) {
  game::world.plr.PlrX = 7;
  game::world.plr.PlrOffX = 0.5f;
  game::world.plr.KeyX = 0.0f;
  game::part[3].PartX = 120.25f;
  game::astar[5].StarAngle = 33.5f;
  const std::string before = game::RunDigest();
  ASSERT_EQ(before.size(), 16u);
  EXPECT_EQ(game::RunDigest(), before);  // nothing changed: the same digest

  struct Case {
    const char* name;
    std::function<void(float sign)> change;  // +1 changes, -1 changes back
  };
  const Case cases[] = {
      {"the blob a quarter pixel off", [](float s) { game::world.plr.PlrOffX += 0.25f * s; }},
      {"a particle an eighth along", [](float s) { game::part[3].PartX += 0.125f * s; }},
      {"a star a thousandth of a degree round", [](float s) { game::astar[5].StarAngle += 0.001f * s; }},
      {"a whole cell", [](float s) { game::world.plr.PlrX += s; }},
      {"the key's x from +0 to -0",
       [](float s) { game::world.plr.KeyX = s > 0 ? -0.0f : 0.0f; }},
      {"the menu state", [](float s) { zolt::ZOLT_MenuPos[47] += static_cast<int>(s); }},
      {"an online score", [](float s) { zolt::ZOLT_OnScore[20] += static_cast<int>(s); }},
      {"the random state", [](float s) { zolt::Seed += s > 0 ? 1u : ~0u; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(1);
    EXPECT_NE(game::RunDigest(), before);
    c.change(-1);
    EXPECT_EQ(game::RunDigest(), before);
  }
}

}  // namespace
