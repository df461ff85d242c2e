// launch.h: what the command line asked for, for the game and the kit to read. The program's
// entry (game/main.cpp) parses the command line once, before the game object exists, and stores
// the result here; nothing changes it afterwards. Without options every field keeps its
// default, which is the game's normal behaviour.
#pragma once

#include <optional>
#include <string>

namespace zolt {

struct LaunchOptions {
  bool fullscreen = false;  // start fullscreen at the desktop size instead of a 640 x 480 window
  bool seedGiven = false;   // every game of this run starts with level seed `seed`
  int seed = 0;             // a level seed, 0 .. 12345677 (the range of the seed chain)
  // The score server's base URL ("" turns sending off); unset: GORBULIN_SCORE_URL or the
  // default (see ResolveScoreURL in kit/online.h).
  std::optional<std::string> scoreUrl;
  // The run journal: written as the game runs (--record), or replayed instead of the devices,
  // the clock, the network and the profile (--replay); headless replays without a window.
  std::string recordPath;
  std::string replayPath;
  bool headless = false;
};

inline LaunchOptions ZOLT_Launch;

// No options given (see ResetKit in kit/reset.h).
inline void ResetLaunchGlobals() { ZOLT_Launch = LaunchOptions{}; }

}  // namespace zolt
