// level_tool_test.cpp: gorbulin-level run as a program: its JSON for the reference seed, a run
// of levels, small screens, and usage errors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- A small JSON reader, enough for the tool's output; it rejects anything malformed ---
struct Json {
  // A fresh value is kNull, and Value leaves it so when it reads "null", which is how a missing
  // goal shows up later as kind kNull.
  enum Kind { kNull, kNumber, kString, kArray, kObject } kind = kNull;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::vector<std::string> keys;  // object keys in order; items holds their values

  // Searches the keys in order, so with a repeated key the first one wins. A missing key records a
  // non-fatal failure and returns a static empty value (number 0, empty text, no items), so the
  // test goes on and its later checks fail instead of crashing.
  const Json& operator[](const std::string& key) const {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return items[i];
    static const Json missing;
    ADD_FAILURE() << "missing key " << key;
    return missing;
  }
  // Truncates toward zero, e.g. 24.9 gives 24; the tool's integers come back exact.
  int Int() const { return static_cast<int>(number); }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}

  // Succeeds only when one value is followed by nothing but spaces or tabs: "{} x" fails. Newlines
  // are not skipped, which suits input that getline has already split into lines.
  bool Read(Json& out) {
    if (!Value(out)) return false;
    Space();
    return pos_ == s_.size();
  }

 private:
  void Space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool Eat(char c) {
    Space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Appends to out without clearing it, so callers pass an empty string. Escapes and control
  // characters make the read fail.
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      if (s_[pos_] == '\\' || static_cast<unsigned char>(s_[pos_]) < 0x20) return false;  // never written
      out += s_[pos_++];
    }
    return Eat('"');
  }
  bool Value(Json& out) {
    Space();
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    // Keys and values are pushed side by side, so keys[i] names items[i]; a repeated key is kept
    // twice, not merged.
    if (c == '{') {
      out.kind = Json::kObject;
      ++pos_;
      if (Eat('}')) return true;
      do {
        std::string key;
        Json value;
        if (!String(key) || !Eat(':') || !Value(value)) return false;
        out.keys.push_back(key);
        out.items.push_back(std::move(value));
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      out.kind = Json::kArray;
      ++pos_;
      if (Eat(']')) return true;
      do {
        Json value;
        if (!Value(value)) return false;
        out.items.push_back(std::move(value));
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      out.kind = Json::kString;
      return String(out.text);
    }
    if (s_.compare(pos_, 4, "null") == 0) {
      pos_ += 4;
      return true;
    }
    // Anything else is handed to std::stod from the current position. It reports how many
    // characters it used, and it throws when no number starts there, which turns into a failed
    // read.
    out.kind = Json::kNumber;
    size_t used = 0;
    try {
      out.number = std::stod(s_.substr(pos_), &used);
    } catch (...) {
      return false;
    }
    pos_ += used;
    return used > 0;
  }

  // Holds a reference, so the string given to the constructor must outlive the reader; in Levels
  // the line lives through the whole Read call.
  const std::string& s_;
  size_t pos_ = 0;
};

// --- Running the tool ---
struct ToolRun {
  // Stays -1 when the tool did not exit normally, e.g. it was killed by a signal.
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the tool through the shell with each argument in single quotes. Its output and errors go to
// files in a folder named by this process's id, so test programs running at once do not clash.
// Both files are read back and the folder is removed before returning.
ToolRun RunTool(const std::vector<std::string>& args) {
  // The build directory: from the environment when ctest sets it, else two levels above this
  // test program (build/tests/<test>).
  const char* binary = std::getenv("GORBULIN_BINARY_DIR");
  const std::filesystem::path buildDir =
      binary ? std::filesystem::path(binary) : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  const std::filesystem::path tool = buildDir / "tools" / "gorbulin-level";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("level_tool_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string command = "'" + tool.string() + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
  ToolRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(dir / "out");
  run.err = ReadFile(dir / "err");
  std::filesystem::remove_all(dir);
  return run;
}

// Each output line is one level. A line that does not parse records a failure but is still pushed,
// so index-based checks keep their positions.
std::vector<Json> Levels(const ToolRun& run) {
  std::vector<Json> levels;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    Json level;
    EXPECT_TRUE(JsonReader(line).Read(level)) << "not JSON: " << line;
    levels.push_back(level);
  }
  return levels;
}

// Also works on objects, because items holds an object's values in key order; the counts check
// relies on this.
std::vector<int> Ints(const Json& array) {
  std::vector<int> out;
  for (const Json& item : array.items) out.push_back(item.Int());
  return out;
}

}  // namespace

TEST(LevelTool, ReferenceSeed) {
  const ToolRun run = RunTool({"--seed", "8675", "--level", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<Json> levels = Levels(run);
  ASSERT_EQ(levels.size(), 1u);
  const Json& level = levels[0];

  // Compares the whole key list, so both the order of the output and any extra or missing field
  // are checked.
  EXPECT_EQ(level.keys,
            std::vector<std::string>({"seed", "screen", "ready", "level", "attempts", "verdicts", "solved", "rolls", "start", "key",
                                      "goal", "counts", "route_cells", "enemies", "rows", "tile_theme", "origin",
                                      "cell_pixels"}));
  // Where play draws the grid on the 800 x 600 screen, for scripts that point at cells.
  EXPECT_EQ(level["cell_pixels"].number, 24);
  EXPECT_EQ(Ints(level["origin"]), std::vector<int>({44, 32}));
  EXPECT_EQ(level["seed"].Int(), 10410);
  EXPECT_EQ(level["screen"].text, "800x600");
  EXPECT_EQ(level["ready"].Int(), 1);
  EXPECT_EQ(level["level"].Int(), 4);
  EXPECT_EQ(level["attempts"].Int(), 4);
  EXPECT_EQ(level["verdicts"].text, "cccR");  // three check runs missed, the fourth attempt is ready
  EXPECT_EQ(level["solved"].Int(), 1);
  EXPECT_EQ(level["rolls"].text, "DLULDRULD");
  EXPECT_EQ(Ints(level["start"]), std::vector<int>({16, 19}));
  EXPECT_EQ(Ints(level["key"]), std::vector<int>({9, 14}));
  EXPECT_EQ(Ints(level["goal"]), std::vector<int>({6, 18}));
  const Json& counts = level["counts"];
  EXPECT_EQ(counts.keys, std::vector<std::string>({"void", "floor", "wall", "goal"}));
  // 525 + 197 + 21 + 1 = 744 = 24 rows × 31 cells, which the rows check below confirms cell by
  // cell.
  EXPECT_EQ(Ints(counts), std::vector<int>({525, 197, 21, 1}));
  EXPECT_EQ(level["route_cells"].Int(), 36);

  const Json& enemies = level["enemies"];
  ASSERT_EQ(enemies.items.size(), 10u);
  const std::vector<std::vector<int>> active = {{24, 14, 126, 74}, {11, 22, 125, 328}, {16, 23, 86, 250}};
  for (size_t k = 0; k < 10; ++k) {
    const Json& e = enemies.items[k];
    EXPECT_EQ(e.keys, std::vector<std::string>({"active", "x", "y", "radius", "angle", "spin"}));
    EXPECT_EQ(e["active"].Int(), k < 3 ? 1 : 0);
    if (k < 3) {
      EXPECT_EQ(std::vector<int>({e["x"].Int(), e["y"].Int(), e["radius"].Int(), e["angle"].Int()}), active[k]);
    }
    // Checked for all ten enemies, inactive ones too.
    EXPECT_GT(std::abs(e["spin"].number), 1.5);
    EXPECT_LT(std::abs(e["spin"].number), 2.5);
  }

  // 24 rows of 31 cells that agree with the counts; the goal and the key's route are there.
  const Json& rows = level["rows"];
  ASSERT_EQ(rows.items.size(), 24u);
  std::map<char, int> seen;
  for (const Json& row : rows.items) {
    ASSERT_EQ(row.text.size(), 31u);
    for (char c : row.text) ++seen[c];
  }
  // The row characters '.', 'o', 'X' and 'G' must match the counts for void, floor, wall and goal.
  EXPECT_EQ(seen, (std::map<char, int>{{'.', 525}, {'o', 197}, {'X', 21}, {'G', 1}}));
  // Row 18, column 6 is the goal reported as {6, 18}, so positions read as column then row.
  EXPECT_EQ(rows.items[18].text[6], 'G');
  EXPECT_EQ(rows.items[18].text[7], 'X');

  const int theme = level["tile_theme"].Int();
  EXPECT_GE(theme, 0);
  EXPECT_LE(theme, 7);
  // The tool reads nothing but its options: a second run prints the same line.
  EXPECT_EQ(RunTool({"--seed", "8675", "--level", "3"}).out, run.out);
}

TEST(LevelTool, RunOfLevelsAndSmallScreens) {
  // Six levels in a row from seed 0 (the sixth is the reference level), on Hard.
  const ToolRun run = RunTool({"--seed=0", "--count", "6", "--type", "3", "--level", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Json> levels = Levels(run);
  ASSERT_EQ(levels.size(), 6u);
  // Seeds are 1735, 3470, … in turn; the sixth is 1735 × 6 = 10410, the seed of ReferenceSeed.
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i]["seed"].Int(), 1735 * static_cast<int>(i + 1));
  EXPECT_EQ(levels[0]["ready"].Int(), 0);
  // Level 0 never became ready, so its goal is printed as null.
  EXPECT_EQ(levels[0]["goal"].kind, Json::kNull);
  EXPECT_EQ(levels[0]["attempts"].Int(), 11);
  EXPECT_EQ(levels[0]["verdicts"].text.size(), 11u);
  // None of its 11 verdicts is 'R'; in ReferenceSeed the 'R' appears only at the ready attempt.
  EXPECT_EQ(levels[0]["verdicts"].text.find('R'), std::string::npos);
  EXPECT_EQ(levels[5]["solved"].Int(), 1);
  EXPECT_FALSE(levels[5]["rolls"].text.empty());
  EXPECT_EQ(levels[0]["level"].Int(), 1);
  EXPECT_EQ(levels[5]["ready"].Int(), 1);
  EXPECT_EQ(levels[5]["level"].Int(), 2);
  int active = 0;
  for (const Json& e : levels[5]["enemies"].items) active += e["active"].Int();
  EXPECT_EQ(active, 4);  // Hard, level 2

  // A window far too narrow for the screen's grid still gets a grid of 12 x 32 cells.
  const ToolRun narrow = RunTool({"--screen", "80x800", "--count", "3"});
  ASSERT_EQ(narrow.status, 0) << narrow.err;
  for (const Json& level : Levels(narrow)) {
    EXPECT_EQ(level["screen"].text, "80x800");
    ASSERT_EQ(level["rows"].items.size(), 33u);
    EXPECT_EQ(level["rows"].items[0].text.size(), 13u);
    const std::vector<int> start = Ints(level["start"]);
    EXPECT_GE(start[0], 4);
    EXPECT_LE(start[0], 8);
  }
}

TEST(LevelTool, BadUsageExitsTwo) {
  const std::vector<std::vector<std::string>> bad = {
      {"--seed"},          {"--seed", "x"},        {"--seed", "-1"},      {"--seed", "12345679"},
      {"--level", "1.5"},  {"--type", "0"},        {"--type", "4"},       {"--screen", "800"},
      {"--screen", "0x600"}, {"--screen", "800x"}, {"--count", "0"},      {"--bogus"},
      {"extra"},
  };
  // Each bad case must exit with 2, print nothing on standard output and print the usage on
  // standard error; args[0] is logged to tell the failing case.
  for (const auto& args : bad) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_NE(run.err.find("usage: gorbulin-level"), std::string::npos) << args[0];
  }

  // Asked-for help is no error: status 0 and the text on standard output.
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--screen WxH"), std::string::npos);
  EXPECT_EQ(help.err, "");
}
