// main.cpp: process entry of Gorbulin: the command line, then the host's loop.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "game/command_line.h"
#include "game/my_game.h"
#include "game/replay.h"
#include "host/glfw_game.h"
#include "kit/launch.h"

// Parses the arguments after the program name: help and version text go to stdout with exit code
// 0, and a parse error goes to stderr with exit code 2. For a run, the options are stored in
// ZOLT_Launch first, where the game object reads them at creation. With a replay path, main
// returns what game::Replay returns, given a callback that runs the game loop without arguments
// and then returns 0 if there is no host or its replayResult is negative, or otherwise
// FinishReplay's result. Otherwise a failed recording start exits with code 2, and the fullscreen
// flag and six icon sizes are set before the game loop runs.
int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const game::CommandLine cl = game::ParseCommandLine(args);
  switch (cl.action) {
    case game::CommandLine::Action::Help:
      std::fputs(game::UsageText().c_str(), stdout);
      return 0;
    case game::CommandLine::Action::Version:
      std::fputs(game::VersionText().c_str(), stdout);
      return 0;
    case game::CommandLine::Action::Error:
      std::fputs(game::ErrorText(cl.error).c_str(), stderr);
      return 2;
    case game::CommandLine::Action::Run:
      break;
  }
  zolt::ZOLT_Launch = cl.options;
  if (!cl.options.replayPath.empty()) {
    return game::Replay(cl.options, [] {
      ZuKestleGame::Main(0, nullptr, [] { std::make_shared<MyGame>()->New(); });
      const int result = ZuGlfwGame::_glfwGame ? ZuGlfwGame::_glfwGame->replayResult : -1;
      if (result < 0) return 0;
      return game::FinishReplay(static_cast<journal::PlayResult>(result));
    });
  }
  if (!cl.options.recordPath.empty() && !game::StartRecording(cl.options)) return 2;
  ZuGlfwGame::startFullscreen = cl.options.fullscreen;
  for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
    ZuGlfwGame::windowIconPaths.push_back(S("kestle://data/icon/") + S(size) + S(".png"));
  }
  ZuKestleGame::Main(argc, const_cast<const char**>(argv), [] { std::make_shared<MyGame>()->New(); });
  return 0;
}
