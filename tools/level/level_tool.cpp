// level_tool.cpp: gorbulin-level, the level printer. Runs the game's level generation for a
// seed and prints each level as one JSON object per line on standard output.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "game/my_game.h"
#include "game/solver.h"
#include "game/world.h"
#include "kit/frame.h"
#include "kit/modes.h"

namespace {

// Printed to standard output for --help, and to standard error after a bad option.
constexpr const char* kUsage =
    "usage: gorbulin-level [--seed N] [--level L] [--type T] [--screen WxH] [--count K]\n"
    "\n"
    "Generates levels the way the game does and prints one JSON object per level and line.\n"
    "\n"
    "  --seed N      the level seed before the first level (0..12345678, default 8675);\n"
    "                each level moves on to the next seed, (N + 1735) mod 12345678\n"
    "  --level L     levels completed before the first one (0..1000000, default 0)\n"
    "  --type T      difficulty: 1 Easy, 2 Normal, 3 Hard (default 2)\n"
    "  --screen WxH  the virtual screen in virtual pixels (each 1..65536, default 800x600,\n"
    "                the game's 4:3 window; fullscreen at 1920 x 1080 makes it 800x450)\n"
    "  --count K     levels to generate in a row, as play does (1..100000, default 1)\n"
    "  --help        this text\n"
    "\n"
    "Keys of each object: seed, screen (WxH: a seed gives this level only on a screen of this\n"
    "shape), ready, level, attempts, verdicts, solved, rolls, start, key,\n"
    "goal (null when not ready), counts {void, floor, wall, goal}, route_cells, enemies (ten\n"
    "records with active, x, y, radius, angle, spin), rows (. void, o floor, X wall, G goal),\n"
    "tile_theme, origin (where play draws cell 0,0 on the virtual screen; cell x,y lies at\n"
    "origin + cell_pixels * (x,y)) and cell_pixels.\n"
    "\n"
    "verdicts has one letter per attempt: w the walk ended where no goal may go, k no cell\n"
    "took the key, c the check run missed the goal or the key, n the goal lies too near the\n"
    "start, u no list of rolls wins, R ready. solved is 1 when the level solver found a win\n"
    "on the level as it stands (the last attempt's grid), and rolls is its shortest list\n"
    "of rolls (U up, R right, D down, L left), empty when there is none.\n";

// The defaults match the ones the usage text states.
struct Options {
  int seed = 8675;
  int level = 0;
  int type = 2;
  int screenW = 800;
  int screenH = 600;
  int count = 1;
};

// Succeeds only when the whole text is one decimal integer within low..high. from_chars rejects a
// leading '+' or space, and trailing characters leave ptr short of end. out is left unchanged on
// failure.
bool ParseInt(std::string_view text, int low, int high, int& out) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) return false;
  out = value;
  return true;
}

// Splits at the first 'x', so "800x600" gives 800 and 600, while "800x600x2" fails because "600x2"
// has trailing text. The width may already be stored when the height fails, but the whole parse
// then fails anyway.
bool ParseScreen(std::string_view text, Options& options) {
  const auto cross = text.find('x');
  if (cross == std::string_view::npos) return false;
  return ParseInt(text.substr(0, cross), 1, 1 << 16, options.screenW) &&
         ParseInt(text.substr(cross + 1), 1, 1 << 16, options.screenH);
}

// 0 when the options are good, 1 for --help, 2 on a bad option (the message is printed).
int ParseOptions(int argc, char** argv, Options& options) {
  // Accepts both "--seed=5" and "--seed 5". A repeated option simply overwrites the earlier value.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Help returns at once. Arguments after it are not checked, but a bad one before it has
    // already returned 2.
    if (arg == "--help" || arg == "-h") return 1;
    std::string_view value;
    const auto equals = arg.find('=');
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    // The name is checked before any value is taken, so an unknown argument does not swallow the
    // next one.
    if (arg != "--seed" && arg != "--level" && arg != "--type" && arg != "--screen" && arg != "--count") {
      std::fprintf(stderr, "gorbulin-level: unknown argument %s\n", argv[i]);
      return 2;
    }
    // Without '=', the next argument is the value. "--seed=" gives an empty value, which ParseInt
    // rejects.
    if (equals == std::string_view::npos) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "gorbulin-level: %s needs a value\n", argv[i]);
        return 2;
      }
      value = argv[++i];
    }
    bool good = false;
    if (arg == "--seed") {
      good = ParseInt(value, 0, 12345678, options.seed);
    } else if (arg == "--level") {
      good = ParseInt(value, 0, 1000000, options.level);
    } else if (arg == "--type") {
      good = ParseInt(value, 1, 3, options.type);
    } else if (arg == "--screen") {
      good = ParseScreen(value, options);
    } else {
      // Only --count can reach here, since the name was checked above.
      good = ParseInt(value, 1, 100000, options.count);
    }
    if (!good) {
      // The views are not null-terminated, so they are printed with explicit lengths.
      std::fprintf(stderr, "gorbulin-level: bad value for %.*s: %.*s\n", static_cast<int>(arg.size()), arg.data(),
                   static_cast<int>(value.size()), value.data());
      return 2;
    }
  }
  return 0;
}

void AppendInt(std::string& out, long long value) { out += std::to_string(value); }

// The shortest text that reads back as the same float.
void AppendFloat(std::string& out, float value) {
  char buffer[32];
  // Without a precision, to_chars writes the shortest round-trip form. On error nothing is
  // appended.
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? ptr : buffer);
}

// Coordinates are truncated toward zero to integers.
void AppendPair(std::string& out, float x, float y) {
  out += '[';
  AppendInt(out, static_cast<long long>(x));
  out += ',';
  AppendInt(out, static_cast<long long>(y));
  out += ']';
}

// Reports the level that the last NewLevel left in the global game::world, and runs the solver on
// that grid as it stands.
std::string LevelJson(int levelReady) {
  const game::Player& plr = game::world.plr;
  const game::GenerationReport& report = game::world.generation;
  // GridW and GridH are used as the last indices: the loops are inclusive, so each row has GridW +
  // 1 cells.
  const int lastX = static_cast<int>(plr.GridW);
  const int lastY = static_cast<int>(plr.GridH);

  int counts[4] = {0, 0, 0, 0};
  int routeCells = 0;
  std::string rows = "[";
  for (int y = 0; y <= lastY; ++y) {
    if (y > 0) rows += ',';
    rows += '"';
    for (int x = 0; x <= lastX; ++x) {
      const game::Cell& cell = game::CellAt(x, y);
      // Cell types outside 0..3 are counted and drawn as void.
      const int kind = cell.CellType >= 0 && cell.CellType <= 3 ? cell.CellType : 0;
      ++counts[kind];
      // Any cell with a step number of 1 or more counts toward route_cells.
      if (cell.CellStep >= 1) ++routeCells;
      rows += ".oXG"[kind];
    }
    rows += '"';
  }
  rows += ']';

  std::string out = "{\"seed\":";
  AppendInt(out, report.seed);
  // The grid follows the virtual screen's shape, so a seed gives this level only on a screen of
  // this shape: the seed and the shape go together.
  out += ",\"screen\":\"";
  AppendInt(out, zolt::jscrw);
  out += 'x';
  AppendInt(out, zolt::jscrh);
  out += '"';
  out += ",\"ready\":";
  AppendInt(out, levelReady == 1 ? 1 : 0);
  out += ",\"level\":";
  AppendInt(out, static_cast<long long>(plr.PlrLevel));
  out += ",\"attempts\":";
  AppendInt(out, report.attempts);
  out += ",\"verdicts\":\"";
  // verdicts holds one character per attempt, attempts of them.
  for (int i = 0; i < report.attempts; ++i) out += static_cast<char>(report.verdicts[i]);
  const game::Solution solution = game::SolveLevel();
  out += "\",\"solved\":";
  out += solution.won ? '1' : '0';
  out += ",\"rolls\":\"";
  // A direction indexes " URDL", so 1..4 become U, R, D, L and 0 would become a space.
  for (int dir : solution.rolls) out += " URDL"[dir];
  out += '"';
  out += ",\"start\":";
  AppendPair(out, plr.PlrX, plr.PlrY);
  out += ",\"key\":";
  AppendPair(out, plr.KeyX, plr.KeyY);
  out += ",\"goal\":";
  // goal is null unless the report says the level is ready.
  if (report.ready) {
    AppendPair(out, static_cast<float>(report.goalX), static_cast<float>(report.goalY));
  } else {
    out += "null";
  }
  out += ",\"counts\":{\"void\":";
  AppendInt(out, counts[game::kVoid]);
  out += ",\"floor\":";
  AppendInt(out, counts[game::kFloor]);
  out += ",\"wall\":";
  AppendInt(out, counts[game::kWall]);
  out += ",\"goal\":";
  AppendInt(out, counts[game::kGoal]);
  out += "},\"route_cells\":";
  AppendInt(out, routeCells);
  out += ",\"enemies\":[";
  for (size_t k = 0; k < plr.enemies.size(); ++k) {
    const game::Enemy& enemy = plr.enemies[k];
    if (k > 0) out += ',';
    out += "{\"active\":";
    AppendInt(out, static_cast<long long>(enemy.EnemyActive));
    out += ",\"x\":";
    AppendInt(out, static_cast<long long>(enemy.EnemyX));
    out += ",\"y\":";
    AppendInt(out, static_cast<long long>(enemy.EnemyY));
    out += ",\"radius\":";
    AppendInt(out, static_cast<long long>(enemy.EnemyRadius));
    out += ",\"angle\":";
    AppendInt(out, static_cast<long long>(enemy.EnemyAngle));
    out += ",\"spin\":";
    // spin keeps its fractional value; the other enemy fields are truncated to integers.
    AppendFloat(out, enemy.EnemySpin);
    out += '}';
  }
  out += "],\"rows\":";
  out += rows;
  out += ",\"tile_theme\":";
  AppendInt(out, static_cast<long long>(plr.TileTheme));
  // The origin comes from the same placement that play uses for this virtual screen.
  const game::GridPlacement place = game::PlaceGrid(zolt::jscrw, zolt::jscrh);
  out += ",\"origin\":[";
  AppendFloat(out, place.offX);
  out += ',';
  AppendFloat(out, place.offY);
  out += "],\"cell_pixels\":";
  AppendFloat(out, plr.CellSize);
  out += '}';
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  switch (ParseOptions(argc, argv, options)) {
    case 1:
      std::fputs(kUsage, stdout);
      return 0;
    case 2:
      std::fputs(kUsage, stderr);
      return 2;
    default:
      break;
  }

  // The screen and difficulty globals are set before the world is cleared. The seed and level are
  // set after clearing, as floats, because the player fields hold floats.
  zolt::jscrw = options.screenW;
  zolt::jscrh = options.screenH;
  zolt::ZOLT_GameType = options.type;
  game::ClearWorld();
  game::world.plr.LevelSeed = static_cast<float>(options.seed);
  game::world.plr.PlrLevel = static_cast<float>(options.level);

  MyGame myGame;
  // Each NewLevel continues from the state the previous one left, so level K of a run depends on
  // every level before it, as in play.
  for (int i = 0; i < options.count; ++i) {
    myGame.NewLevel();
    // ready is printed as 1 only when LevelReady is exactly 1.
    const std::string line = LevelJson(myGame.LevelReady);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  // The exit status is 1 when flushing standard output fails, for example on a full disk or a
  // closed pipe.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
