// command_line.cpp: the option table and its parser.
#include "game/command_line.h"

#include <charconv>

#ifndef GORBULIN_VERSION
#define GORBULIN_VERSION "0"
#endif

namespace game {

namespace {

// Level seeds run through 0 .. 12345677 (each level uses the previous seed + 1735, modulo
// 12345678), so a seed outside that range could never come up in play.
constexpr int kSeedLimit = 12345677;

bool SetSeed(CommandLine& cl, std::string_view value) {
  int seed = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, seed);
  if (value.empty() || ec != std::errc() || ptr != end || seed < 0 || seed > kSeedLimit) {
    cl.error = "--seed wants a whole number from 0 to " + std::to_string(kSeedLimit) + ", not \"" +
               std::string(value) + "\"";
    return false;
  }
  cl.options.seedGiven = true;
  cl.options.seed = seed;
  return true;
}

bool SetPath(CommandLine& cl, const char* option, std::string_view value, std::string& path) {
  if (value.empty()) {
    cl.error = std::string(option) + " wants a file name";
    return false;
  }
  path = std::string(value);
  return true;
}

// One row per option. An option with a value name takes a value; apply stores it (or, for a
// flag, acts) and returns false with cl.error set when the value is bad.
struct Option {
  const char* name;
  const char* valueName;  // null for a flag
  const char* help;
  bool (*apply)(CommandLine& cl, std::string_view value);
};

constexpr Option kOptions[] = {
    {"--help", nullptr, "show this help and exit",
     [](CommandLine& cl, std::string_view) { cl.action = CommandLine::Action::Help; return true; }},
    {"--version", nullptr, "show the version and exit",
     [](CommandLine& cl, std::string_view) { cl.action = CommandLine::Action::Version; return true; }},
    {"--fullscreen", nullptr, "start fullscreen at the desktop size",
     [](CommandLine& cl, std::string_view) { cl.options.fullscreen = true; return true; }},
    {"--windowed", nullptr, "start in a 640 x 480 window, scaled up on a HiDPI desktop (the default)",
     [](CommandLine& cl, std::string_view) { cl.options.fullscreen = false; return true; }},
    {"--seed", "N",
     "start every game with level seed N (0..12345677) instead of a random one; the levels also "
     "follow the window's shape, so a seed gives other levels fullscreen than in the 4:3 window",
     SetSeed},
    {"--score-url", "URL",
     "send scores to the score server at URL (empty: send none; default $GORBULIN_SCORE_URL, "
     "else http://127.0.0.1:8527/)",
     [](CommandLine& cl, std::string_view value) { cl.options.scoreUrl = std::string(value); return true; }},
    {"--record", "FILE", "write a journal of the run to FILE (for a bug report; see README)",
     [](CommandLine& cl, std::string_view value) { return SetPath(cl, "--record", value, cl.options.recordPath); }},
    {"--replay", "FILE",
     "run the game from the journal FILE: its input, clock, network and launch options (see README)",
     [](CommandLine& cl, std::string_view value) { return SetPath(cl, "--replay", value, cl.options.replayPath); }},
    {"--headless", nullptr, "with --replay: no window and no sound, as fast as the machine goes",
     [](CommandLine& cl, std::string_view) { cl.options.headless = true; return true; }},
};

// The parts of the help text around the option list; the man page is made of the same parts.
constexpr const char* kAbout =
    "Gorbulin, a sliding-blob puzzle game. Roll the blob over the key, then onto the goal,\n"
    "before the 61 seconds of a level run out.\n";
constexpr const char* kKeys =
    "  arrow keys, W A S D, keypad 8 4 2 6   roll the blob; choose in menus\n"
    "  Z, J, Space, Enter, left click        confirm\n"
    "  Escape, Backspace, Delete, `          back; pauses and resumes a game\n"
    "  F1 frame statistics   F2 screenshot mode   F11 window / fullscreen   F4 quit\n"
    "  gamepad: d-pad or left stick rolls, A confirms, Back or Start pauses\n";
constexpr const char* kProfile =
    "The profile (settings, name, best scores) is the file .kestlestate in the working\n"
    "directory. The installed launcher starts the game in ${XDG_DATA_HOME:-~/.local/share}/gorbulin,\n"
    "so the profile is kept there.\n";

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine cl;
  // The first option given that a replay takes from its journal instead.
  const char* fromJournal = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view value;
    bool inlineValue = false;
    if (arg.starts_with("--")) {
      if (const auto equals = arg.find('='); equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
        arg = arg.substr(0, equals);
        inlineValue = true;
      }
    }
    const Option* option = FindOption(arg);
    if (!option) {
      cl.action = CommandLine::Action::Error;
      cl.error = arg.starts_with("-") ? "unknown option " + std::string(arg)
                                      : "unexpected argument \"" + std::string(arg) + "\"";
      return cl;
    }
    if (option->valueName && !inlineValue) {
      if (i + 1 >= args.size()) {
        cl.action = CommandLine::Action::Error;
        cl.error = std::string(option->name) + " needs a value (" + option->valueName + ")";
        return cl;
      }
      value = args[++i];
    } else if (!option->valueName && inlineValue) {
      cl.action = CommandLine::Action::Error;
      cl.error = std::string(option->name) + " takes no value";
      return cl;
    }
    if (!option->apply(cl, value)) {
      cl.action = CommandLine::Action::Error;
      return cl;
    }
    const std::string_view name = option->name;
    if (!fromJournal && (name == "--seed" || name == "--fullscreen" || name == "--windowed" || name == "--score-url")) {
      fromJournal = option->name;
    }
    if (cl.action != CommandLine::Action::Run) return cl;  // --help or --version
  }
  if (!cl.options.recordPath.empty() && !cl.options.replayPath.empty()) {
    cl.action = CommandLine::Action::Error;
    cl.error = "--record and --replay cannot be used together";
  } else if (fromJournal && !cl.options.replayPath.empty()) {
    // A replay runs with the recording's launch options; one given here would be ignored.
    cl.action = CommandLine::Action::Error;
    cl.error = std::string(fromJournal) +
               " cannot be used with --replay: a replay runs with the seed, window and score server "
               "of the recorded run";
  } else if (cl.options.headless && cl.options.replayPath.empty()) {
    cl.action = CommandLine::Action::Error;
    cl.error = "--headless only goes with --replay";
  }
  return cl;
}

std::string UsageText() {
  std::string text = std::string("usage: gorbulin [OPTION]...\n\n") + kAbout + "\nOptions:\n";
  for (const Option& option : kOptions) {
    std::string left = std::string("  ") + option.name;
    if (option.valueName) left += std::string(" ") + option.valueName;
    if (left.size() < 18) left.resize(18, ' ');
    else left += "  ";
    text += left + option.help + "\n";
  }
  text += std::string("\nKeys:\n") + kKeys + "\n" + kProfile;
  return text;
}

std::string ErrorText(const std::string& error) {
  // The problem quotes what was typed; a control character in it (a newline, an escape
  // sequence) is shown as "?" so the message stays one plain line.
  std::string line = error;
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return "gorbulin: " + line + "\nTry 'gorbulin --help' for more information.\n";
}

namespace {

// Text for a man page: backslashes escaped, a leading dot or quote neutralised, every hyphen
// written as a minus so that options can be copied from the page, and a grave accent kept as
// one (roff would print it as an opening quote).
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else if (c == '`') out += "\\(ga";
    else if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n')) out += "\\&" + std::string(1, c);
    else out += c;
  }
  return out;
}

}  // namespace

std::string ManPageText(std::string_view date) {
  std::string page = ".TH GORBULIN 6 \"" + std::string(date) + "\" \"gorbulin " GORBULIN_VERSION "\" \"Games\"\n";
  page +=
      ".SH NAME\n"
      "gorbulin \\- a sliding\\-blob puzzle game\n"
      ".SH SYNOPSIS\n"
      ".B gorbulin\n"
      "[\\fIOPTION\\fR]...\n"
      ".SH DESCRIPTION\n";
  page += Roff(kAbout);
  page += ".SH OPTIONS\n";
  for (const Option& option : kOptions) {
    page += ".TP\n\\fB" + Roff(option.name) + "\\fR";
    if (option.valueName) page += " \\fI" + Roff(option.valueName) + "\\fR";
    page += "\n" + Roff(option.help) + "\n";
  }
  // The key list keeps its columns: no filling, no adjusting.
  page += ".SH KEYS\n.nf\n" + Roff(kKeys) + ".fi\n";
  page += ".SH FILES\n" + Roff(kProfile);
  page +=
      ".SH ENVIRONMENT\n"
      ".TP\n"
      ".B GORBULIN_SCORE_URL\n"
      "the score server's base URL when \\fB\\-\\-score\\-url\\fR is not given (empty: send no scores)\n"
      ".SH SEE ALSO\n"
      ".BR gorbulin\\-scores (8)\n";
  return page;
}

std::string VersionText() { return std::string("gorbulin ") + GORBULIN_VERSION + "\n"; }

}  // namespace game
