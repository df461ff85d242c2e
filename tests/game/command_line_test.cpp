// command_line_test.cpp: the option parser as a table, and --seed reaching the game start.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/command_line.h"
#include "game_harness.h"
#include "kit/launch.h"
#include "kit/random.h"

using game::CommandLine;
using Action = CommandLine::Action;

namespace {

// One row of the parser table; seed is compared only when seedGiven is true, and errorPart only
// when the action is Error.
struct Case {
  std::vector<std::string_view> args;
  Action action;
  bool fullscreen;
  bool seedGiven;
  int seed;
  std::string errorPart;  // for errors: text the message must contain
};

// The table pins down the parser's ordering rules. When an option repeats, the last one wins. The
// row with --seed, 7, --help, --bogus expects Help with seed 7 kept, so the unknown option after
// --help is not reported.
TEST(CommandLine, ParsesEveryOptionAndRejectsBadOnes) {
  const std::vector<Case> cases = {
      {{}, Action::Run, false, false, 0, ""},
      {{"--help"}, Action::Help, false, false, 0, ""},
      {{"--version"}, Action::Version, false, false, 0, ""},
      {{"--seed", "7", "--help", "--bogus"}, Action::Help, false, true, 7, ""},
      {{"--fullscreen"}, Action::Run, true, false, 0, ""},
      {{"--fullscreen", "--windowed"}, Action::Run, false, false, 0, ""},
      {{"--windowed", "--fullscreen"}, Action::Run, true, false, 0, ""},
      {{"--seed", "10410"}, Action::Run, false, true, 10410, ""},
      {{"--seed=0"}, Action::Run, false, true, 0, ""},
      {{"--seed", "12345677"}, Action::Run, false, true, 12345677, ""},
      {{"--seed", "1", "--seed", "2"}, Action::Run, false, true, 2, ""},
      {{"--seed"}, Action::Error, false, false, 0, "--seed needs a value"},
      {{"--seed", "12345678"}, Action::Error, false, false, 0, "0 to 12345677"},
      {{"--seed", "-1"}, Action::Error, false, false, 0, "0 to 12345677"},
      {{"--seed", "12x"}, Action::Error, false, false, 0, "\"12x\""},
      {{"--seed="}, Action::Error, false, false, 0, "--seed wants"},
      {{"--seed", "99999999999999999999"}, Action::Error, false, false, 0, "--seed wants"},
      {{"--fullscreen=yes"}, Action::Error, false, false, 0, "takes no value"},
      {{"--frobnicate"}, Action::Error, false, false, 0, "unknown option --frobnicate"},
      {{"-h"}, Action::Error, false, false, 0, "unknown option -h"},
      {{"level3"}, Action::Error, false, false, 0, "unexpected argument \"level3\""},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The arguments joined with spaces name the failing row in the trace, e.g. "--seed 12x ".
    for (auto a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    const CommandLine cl = game::ParseCommandLine(c.args);
    EXPECT_EQ(cl.action, c.action);
    // For error rows only the message is checked; the options of an error result are not compared.
    if (c.action == Action::Error) {
      EXPECT_NE(cl.error.find(c.errorPart), std::string::npos) << cl.error;
      continue;
    }
    EXPECT_EQ(cl.options.fullscreen, c.fullscreen);
    EXPECT_EQ(cl.options.seedGiven, c.seedGiven);
    if (c.seedGiven) {
      EXPECT_EQ(cl.options.seed, c.seed);
    }
  }
}

// Each listed part must occur somewhere in the usage text; neither order nor layout is checked.
TEST(CommandLine, HelpNamesEveryOptionTheKeysAndTheProfile) {
  const std::string usage = game::UsageText();
  for (const char* part : {"usage: gorbulin", "--help", "--version", "--fullscreen", "--windowed",
                           "--seed N", "F11", "Escape", ".kestlestate", "XDG_DATA_HOME"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(game::VersionText().starts_with("gorbulin "));
}

// The seed given is the first level's seed in every game of the run; the next level follows
// the seed chain.
TEST(CommandLine, SeedStartsEveryGameWithThatLevel) {
  harness::Harness& h = harness::Harness::Get();
  harness::ResetToPlay();
  // Clearing ZOLT_Launch first drops options left over by other tests before the seed is given.
  zolt::ZOLT_Launch = {};
  zolt::ZOLT_Launch.seedGiven = true;
  zolt::ZOLT_Launch.seed = 10410;
  // Two games in a row show that the given seed is used again in each game, not only in the first
  // one.
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    h.game->GotoGame();
    EXPECT_EQ(game::world.generation.seed, 10410);
    EXPECT_TRUE(game::world.generation.ready);
    EXPECT_EQ(game::world.plr.PlrX, 16);  // the reference level: start (16, 19), goal (6, 18)
    EXPECT_EQ(game::world.plr.PlrY, 19);
    EXPECT_EQ(game::world.generation.goalX, 6);
    EXPECT_EQ(game::world.generation.goalY, 18);
    // The next level's seed is the previous one plus 1735: 10410 + 1735 = 12145.
    h.game->NewLevel();
    EXPECT_EQ(game::world.generation.seed, 10410 + 1735);
  }
  // The chain wraps: seed 0 is preceded by 12345678 - 1735, and the top seed needs integer care.
  EXPECT_EQ(game::LevelSeedBefore(0), 12345678 - 1735);
  // The chain runs modulo 12345678: the seed before 0 is 12345678 - 1735 = 12343943, and the top
  // seed 12345677 gives 12343942.
  EXPECT_EQ(game::LevelSeedBefore(12345677), 12345677 - 1735);
  EXPECT_EQ(game::LevelSeedBefore(1735), 0);

  // Without the option the clock chooses, as before.
  zolt::ZOLT_Launch = {};
  // The host clock is set to 123.456 before the game starts. The expected seed is the test's own
  // draw after Reseed(123456), scaled by 12345679 and stepped once along the chain.
  h.host->now = 123.456;
  zolt::Reseed(123456);
  const int drawn = static_cast<int>(zolt::NextRandom() * 12345679);
  h.game->GotoGame();
  EXPECT_EQ(game::world.generation.seed, (drawn + 1735) % 12345678);
}

}  // namespace

// scoreUrl is an optional: absent gives nullopt, "--score-url=" gives an empty string, and a
// repeated option keeps the last value.
TEST(CommandLine, ScoreUrlIsKeptAsGivenEvenEmpty) {
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--score-url", "http://scores.test:9000/"}, std::string("http://scores.test:9000/")},
      {{"--score-url="}, std::string("")},
      {{"--score-url=http://a/", "--score-url", "http://b/"}, std::string("http://b/")},
  };
  for (const Case& c : cases) {
    const game::CommandLine cl = game::ParseCommandLine(c.args);
    EXPECT_EQ(cl.action, game::CommandLine::Action::Run);
    EXPECT_EQ(cl.options.scoreUrl, c.url);
  }
}

// A bad command line gives the problem on one line and a pointer to --help, never the whole
// usage; what the user typed cannot break that line.
TEST(CommandLine, ErrorIsOneLineAndPointsToHelp) {
  // The inputs carry a newline, an escape sequence and a carriage return, which must not break the
  // first line of the message.
  const std::vector<std::string_view> cases[] = {
      {"--seed", "12x"}, {"--frobnicate"}, {"level\n3\x1b[2J"}, {"--seed=1\r\n2"}};
  for (const auto& args : cases) {
    const CommandLine cl = game::ParseCommandLine(args);
    ASSERT_EQ(cl.action, Action::Error);
    const std::string text = game::ErrorText(cl.error);
    SCOPED_TRACE(text);
    const auto firstEnd = text.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    // Only the first three characters of the error are compared, so the message may be reworded
    // after its start.
    EXPECT_TRUE(text.starts_with("gorbulin: " + cl.error.substr(0, 3)));
    EXPECT_EQ(text.substr(firstEnd + 1), "Try 'gorbulin --help' for more information.\n");
    // Every byte of the first line must be printable: at least 0x20 and not DEL. Typed control
    // characters therefore cannot appear raw.
    for (const char c : text.substr(0, firstEnd)) {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20);
      EXPECT_NE(c, 0x7f);
    }
  }
}

// The man page is made from the option table: every option row of --help appears in it, name,
// value name and help text (read back without the page's font changes, minus signs and line
// breaks), and no line starts a stray roff request.
TEST(CommandLine, ManPageListsEveryOptionOfTheHelp) {
  const std::string usage = game::UsageText();
  // The date passed in must appear quoted in the .TH header line.
  const std::string page = game::ManPageText("2026-12-13");
  EXPECT_TRUE(page.starts_with(".TH GORBULIN 6 \"2026-12-13\" \"gorbulin "));
  // Plain words: font changes and roff requests dropped, "\-" read as "-", spaces collapsed.
  auto plain = [](const std::string& text, bool roff) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      // A newline followed by '.' starts a request line. Setting i to one before the next newline
      // lets the loop's ++i land on that newline, so a run of request lines is skipped one after
      // another. A request on the very first line is not preceded by a newline and stays in the
      // text.
      if (roff && text[i] == '\n' && text.compare(i + 1, 1, ".") == 0) {
        i = text.find('\n', i + 1) - 1;  // skip a request line
        out += ' ';
        continue;
      }
      // With the loop's ++i, three characters are dropped, so "\fB" or "\fR" vanishes entirely.
      if (roff && text.compare(i, 2, "\\f") == 0) {
        i += 2;
        continue;
      }
      // The extra ++i together with the loop's step consumes both characters of "\-".
      if (roff && text.compare(i, 2, "\\-") == 0) {
        out += '-';
        ++i;
        continue;
      }
      const char c = text[i] == '\n' ? ' ' : text[i];
      // Leading spaces and runs of spaces collapse, so "  --help    Show" becomes "--help Show".
      if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += c;
    }
    return out;
  };
  const std::string plainPage = plain(page, true);
  int options = 0;
  const size_t at = usage.find("Options:\n");
  ASSERT_NE(at, std::string::npos);
  // Rows start right after "Options:\n" (9 characters), and each option row begins with "  --".
  // The walk stops at the first line that does not.
  for (size_t line = at + 9; usage.compare(line, 4, "  --") == 0; line = usage.find('\n', line) + 1) {
    const std::string row = plain(usage.substr(line, usage.find('\n', line) - line), false);
    SCOPED_TRACE(row);
    EXPECT_NE(plainPage.find(row), std::string::npos) << plainPage;
    // The option name ends at the first space of the plain row. In the page each '-' is written
    // "\-", so the page must contain ".TP\n\fB\-\-seed\fR".
    const std::string name = row.substr(0, row.find(' '));
    std::string roffName;
    for (char c : name) roffName += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(".TP\n\\fB" + roffName + "\\fR"), std::string::npos);
    ++options;
  }
  // At least six option rows must have been found, so a usage text whose options block fails to
  // parse cannot pass with zero rows.
  EXPECT_GE(options, 6);
  for (const char* section : {".SH NAME\n", ".SH SYNOPSIS\n", ".SH OPTIONS\n", ".SH KEYS\n", ".SH FILES\n"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
  size_t line = 0;
  while (line < page.size()) {
    const size_t end = page.find('\n', line);
    // An unterminated last line would make find return npos, so this check also guards the substr
    // below.
    ASSERT_NE(end, std::string::npos) << "the page must end with a newline";
    const std::string text = page.substr(line, end - line);
    // A line starting with '.' or a single quote is read by roff as a request. Only the requests
    // the page is built from are allowed.
    if (text.starts_with(".") || text.starts_with("'")) {
      EXPECT_TRUE(text.starts_with(".TH ") || text.starts_with(".SH ") || text == ".TP" || text.starts_with(".B") ||
                  text == ".nf" || text == ".fi")
          << "unexpected request: " << text;
    }
    line = end + 1;
  }
}

TEST(CommandLine, JournalOptionsGoTogetherOnlyWhereTheyMakeSense) {
  struct Case {
    std::vector<std::string_view> args;
    const char* errorPart;  // empty: the line is accepted
  };
  const Case cases[] = {
      {{"--record", "run.jrnl"}, ""},
      {{"--replay=run.jrnl", "--headless"}, ""},
      {{"--headless", "--replay", "run.jrnl"}, ""},
      {{"--record", "a", "--replay", "b"}, "cannot be used together"},
      {{"--headless"}, "only goes with --replay"},
      {{"--record", "a", "--headless"}, "only goes with --replay"},
      {{"--replay"}, "--replay needs a value"},
      {{"--record="}, "--record wants a file name"},
      // A replay takes these from its journal: given anyway, they are refused, not ignored.
      {{"--replay", "run.jrnl", "--seed", "5"}, "--seed cannot be used with --replay"},
      {{"--seed=5", "--replay=run.jrnl", "--headless"}, "--seed cannot be used with --replay"},
      {{"--fullscreen", "--replay", "run.jrnl"}, "--fullscreen cannot be used with --replay"},
      {{"--replay", "run.jrnl", "--windowed"}, "--windowed cannot be used with --replay"},
      {{"--replay", "run.jrnl", "--score-url", ""}, "--score-url cannot be used with --replay"},
      {{"--record", "run.jrnl", "--seed", "5", "--fullscreen", "--score-url", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const game::CommandLine cl = game::ParseCommandLine(c.args);
    // An empty errorPart means the line must be accepted; its first character is tested.
    if (*c.errorPart == 0) {
      EXPECT_EQ(cl.action, game::CommandLine::Action::Run) << cl.error;
      continue;
    }
    EXPECT_EQ(cl.action, game::CommandLine::Action::Error);
    EXPECT_NE(cl.error.find(c.errorPart), std::string::npos) << cl.error;
  }
  // Accepted journal options must reach the options: the replay path with headless set, and the
  // record path.
  const game::CommandLine replay = game::ParseCommandLine(std::vector<std::string_view>{"--replay", "x.jrnl", "--headless"});
  EXPECT_EQ(replay.options.replayPath, "x.jrnl");
  EXPECT_TRUE(replay.options.headless);
  EXPECT_EQ(game::ParseCommandLine(std::vector<std::string_view>{"--record", "y"}).options.recordPath, "y");
}
