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
// What the game prints on standard error for a bad command line: the problem on one line, and
// where to find the usage on the next.
std::string ErrorText(const std::string& error);
// The manual page gorbulin(6) in roff, made from the same option table and texts as --help;
// `date` goes into its header.
std::string ManPageText(std::string_view date);

}  // namespace game
