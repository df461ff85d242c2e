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
    {"--seed", "N", "start every game with level seed N (0..12345677) instead of a random one",
     SetSeed},
    {"--score-url", "URL",
     "send scores to the score server at URL (empty: send none; default $GORBULIN_SCORE_URL, "
     "else http://127.0.0.1:8527/)",
     [](CommandLine& cl, std::string_view value) { cl.options.scoreUrl = std::string(value); return true; }},
};

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine cl;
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
    if (cl.action != CommandLine::Action::Run) return cl;  // --help or --version
  }
  return cl;
}

std::string UsageText() {
  std::string text =
      "usage: gorbulin [OPTION]...\n"
      "\n"
      "Gorbulin, a sliding-blob puzzle game. Roll the blob over the key, then onto the goal,\n"
      "before the 61 seconds of a level run out.\n"
      "\n"
      "Options:\n";
  for (const Option& option : kOptions) {
    std::string left = std::string("  ") + option.name;
    if (option.valueName) left += std::string(" ") + option.valueName;
    if (left.size() < 18) left.resize(18, ' ');
    else left += "  ";
    text += left + option.help + "\n";
  }
  text +=
      "\n"
      "Keys:\n"
      "  arrow keys, W A S D, keypad 8 4 2 6   roll the blob; choose in menus\n"
      "  Z, J, Space, Enter, left click        confirm\n"
      "  Escape, Backspace, Delete, `          back; pauses and resumes a game\n"
      "  F1 frame statistics   F2 screenshot mode   F11 window / fullscreen   F4 quit\n"
      "  gamepad: d-pad or left stick rolls, A confirms, Back or Start pauses\n"
      "\n"
      "The profile (settings, name, best scores) is the file .kestlestate in the working\n"
      "directory. The installed launcher starts the game in ${XDG_DATA_HOME:-~/.local/share}/gorbulin,\n"
      "so the profile is kept there.\n";
  return text;
}

std::string VersionText() { return std::string("gorbulin ") + GORBULIN_VERSION + "\n"; }

}  // namespace game
