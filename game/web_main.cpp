// web_main.cpp: Gorbulin's entry in a browser: the page's query turned into the same command
// line the desktop reads, then the game on the browser host, or a journal replayed headless.
//
// The page's script (web/page.js) passes the arguments: --score-url with the page's own origin,
// --seed N, --record FILE (the journal is kept in the module's memory file system and offered as
// a download), --replay FILE --headless (a journal the page fetched), and two aids of the page
// itself that the desktop has no use for: --stop-after N (the game stops after N updates and
// keeps showing that frame, for comparing pictures) and nothing else.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/command_line.h"
#include "game/my_game.h"
#include "game/replay.h"
#include "host/journal.h"
#include "host/runtime.h"
#include "host/web_game.h"
#include "kit/launch.h"
#include "kit/modes.h"

extern "C" {
void gorbulin_web_download(const char* path, const char* name);
void gorbulin_web_mark(const char* name);
}

namespace {

ZuWebGame* g_host = nullptr;
std::string g_recordPath;
bool g_journalEnded = false;  // the recorded run quit: its journal is complete
long long g_stopAfter = 0;  // updates; 0: the game goes on

// The frame step, with the page's own watches around it.
void Frame() {
  // The pass renders first: what it shows is the state the previous pass left.
  static bool titleShown = false;
  static bool firstShown = false;
  const bool title = zolt::ZOLT_Loader == 0 && zolt::ZOLT_GameMode == 0 && journal::UpdateNumber() > 0;
  g_host->Frame();
  if (!firstShown && journal::UpdateNumber() > 0) {
    firstShown = true;
    gorbulin_web_mark("gorbulin-first-frame");  // the loading screen has begun
  }
  if (title && !titleShown) {
    titleShown = true;
    gorbulin_web_mark("gorbulin-title");  // the first frame of the title menu is on the canvas
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void gorbulin_web_frame_step() {
  if (!g_host) return;
  if (g_stopAfter > 0 && journal::UpdateNumber() >= g_stopAfter) {
    g_host->RenderGame();  // the stopped frame, drawn again for every animation frame
    static bool marked = false;
    if (!marked) {
      marked = true;
      gorbulin_web_mark("gorbulin-stopped");
    }
    return;
  }
  Frame();
}

// Offers the journal recorded so far as a download and prints the digest of the game at its
// end ("digest <hex>", as the desktop prints it), which a replay of that journal reaches.
EMSCRIPTEN_KEEPALIVE void gorbulin_web_journal() {
  if (g_recordPath.empty()) return;
  if (!g_journalEnded) {
    journal::Flush();
    zuPrint(S("digest ") + FromBytes(game::RunDigest()));
  }
  gorbulin_web_download(g_recordPath.c_str(), "gorbulin.jrnl");
}

}  // extern "C"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--stop-after") {
      g_stopAfter = std::atoll(std::string(args[i + 1]).c_str());
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  }
  const game::CommandLine cl = game::ParseCommandLine(args);
  if (cl.action != game::CommandLine::Action::Run) {
    std::fputs(cl.action == game::CommandLine::Action::Error ? game::ErrorText(cl.error).c_str()
                                                              : game::UsageText().c_str(),
               stderr);
    return 2;
  }
  zolt::ZOLT_Launch = cl.options;
  // A browser replays without a window of its own: as fast as it goes, then the digest.
  if (!cl.options.replayPath.empty()) return game::Replay(cl.options, nullptr);
  if (!cl.options.recordPath.empty()) {
    if (!game::StartRecording(cl.options)) return 2;
    g_recordPath = cl.options.recordPath;
    // A quit ends the recorded run as on the desktop (the journal's end, then the digest); the
    // page goes on, but the journal is complete and keeps what the run did up to there.
    zuQuitHook = [] {
      journal::End();
      zuPrint(S("digest ") + FromBytes(game::RunDigest()));
      g_journalEnded = true;
    };
  }
  g_host = new ZuWebGame;  // the one host; it lives as long as the page
  std::make_shared<MyGame>()->New();
  if (!g_host->Start()) return 1;
  return 0;  // the page's animation frames run the game from here on
}
