// command_line.h: Gorbulin's command line: the option table, its parser and the help text.
// The parser only reads its arguments; game/main.cpp acts on the result (prints, exits, or
// stores the options in zolt::ZOLT_Launch and starts the game).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kit/launch.h"

namespace game {

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  zolt::LaunchOptions options;
  std::string error;  // for Action::Error: one line saying what is wrong
};

// Parses the arguments after the program name. "--name value" and "--name=value" are both
// accepted; the first of --help / --version wins over later options, later settings win over
// earlier ones, and the first bad argument (unknown option, missing or bad value, a stray
// word) ends parsing with Action::Error.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The --help text: usage, options, keys, and where the profile is kept.
std::string UsageText();
// The --version line.
std::string VersionText();

}  // namespace game
