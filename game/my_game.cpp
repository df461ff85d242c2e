// my_game.cpp: the game object's creation, its per-update screen dispatch and its render.
#include "game/my_game.h"

#include "game/particles.h"
#include "game/world.h"
#include "host/journal.h"
#include "kit/controls.h"
#include "kit/screens/credits.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/launch.h"
#include "kit/modes.h"
#include "kit/screens/name_entry.h"
#include "kit/online.h"
#include "kit/screens/options.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "net/async_event.h"
#include "net/score_protocol.h"

using namespace zolt;

namespace {

// Clears what a game leaves behind: the grid, the player record and the particles.
void ClearGameState() {
  game::ClearWorld();
  game::ResetParticles();
  game::ResetStars();
  ZOLT_EndofGame = 0;
  ZOLT_EndReason = 0;
}

}  // namespace

int MyGame::OnCreate() {
  SetGameNumber(scoreprotocol::kGorbulinGame);
  SetKeyword(S(scoreprotocol::kGorbulinKeyword));
  ZOLT_ScoreURL = ResolveScoreURL(ZOLT_Launch.scoreUrl);
  ZOLT_OpenRequest = [this](const String& address) { OpenRequest(address); };
  ZOLT_DropRequest = [this] { DropRequest(); };
  ZOLT_AllowName = 1;
  ZOLT_Levels = 3;
  isOuya = 0;
  ZOLT_AllowMouseControl = 1;
  ZOLT_MixControls = 1;
  HasQuit = 1;
  app::SetUpdateRate(60);
  // With a seed given every run is to look the same: the clock the game reads then counts the
  // updates since the current game started (see GotoGame), so the stars, the tile set and
  // everything animated at a game's start come out alike however long the menus took.
  UpdatesThisGame = 0;
  if (ZOLT_Launch.seedGiven) {
    app::GameClock = [this] { return static_cast<int>(UpdatesThisGame * 1000LL / 60); };
  } else {
    app::GameClock = nullptr;
  }
  ZOLT_Fullscreen = ZOLT_Launch.fullscreen ? 1 : 0;  // the host made the first window so
  // Long, thin windows get a virtual screen on which every cell of a level lies.
  ZOLT_MinScreenW = game::kMinScreenW;
  ZOLT_MinScreenH = game::kMinScreenH;
  // Particles are drawn by the kit's publishing step, over everything the screens queued.
  ParticlesHook = [] { game::DoParticles(); };
  game::Player& plr = game::world.plr;
  ZOLT_ScorePlayer = {&plr.PlrScore, &plr.PlrLives, &plr.PlrScoreShown};

  SetCLSCol(0, 0, 0, 1);
  ResetDraw();
  ZOLT_Loader = 1;
  ZOLT_GameMode = 0;
  Load();
  LockKeys();  // the first screen waits until every control has been let go

  ZOLT_OptCred = 0;
  ZOLT_MenuPos[0] = 1;  // main menu
  ZOLT_MenuPos[2] = 1;  // "Normal" preselected
  ZOLT_MenuPos[5] = jscrw - 32;
  LevelReady = 0;
  ClearGameState();
  // The credit list, and an empty last entry that leaves a gap between the end of the list and
  // its start. A second creation starts the list afresh.
  ZOLT_Creds = 0;
  DefaultCredits();
  AddCredit(String(), String(), String(), String(), String());
  Joy_Disable.fill(0);
  SendScores(0);
  ZOLT_ForceSend = 0;
  return 0;
}

void MyGame::OpenRequest(const String& address) {
  // A replay sends nothing: its replies come from the journal (DeliverReplies).
  if (journal::Replaying()) return;
  // The app module holds this object by a shared pointer; the request holds the same one, seen
  // as its completion target.
  const std::shared_ptr<IOnHttpRequestComplete> target(shared_from_this(),
                                                       static_cast<IOnHttpRequestComplete*>(this));
  request = HttpRequest::Create(S("GET"), address, target);
  request->Send();
}

void MyGame::DropRequest() {
  if (!request) return;
  request->Abandon();
  request = nullptr;
}

void MyGame::OnHttpRequestComplete(std::shared_ptr<HttpRequest> req) {
  if (!req || req != request) return;  // a request the game no longer waits for
  request = nullptr;
  journal::OnlineReply(req->Status(), req->ResponseText());
  zolt::OnHttpRequestComplete(req->ResponseText());
}

void MyGame::DeliverReplies() {
  // Completed network operations are delivered here, on the game thread, once per update; in
  // a replay the recorded replies arrive at this same point instead.
  if (!asyncevent::Dispatching()) asyncevent::UpdateAsyncEvents();
  int status = 0;
  String body;
  while (journal::NextOnlineReply(&status, &body)) zolt::OnHttpRequestComplete(body);
}

int MyGame::OnResume() {
  // A request that was out while the game was suspended is not waited for any more.
  AbandonRequest();
  return 0;
}

int MyGame::OnEnd() {
  DropRequest();
  return 0;
}

// Runs the overlay screen chosen by ZOLT_OptCred; each test reads what the screen before it
// left. An unknown code is dropped rather than leaving the player on a screen that shows nothing.
static void OverlayDispatch() {
  if (ZOLT_OptCred == 1) Options(0);
  if (ZOLT_OptCred == 2) Credits(0);
  if (ZOLT_OptCred == 3) EnterName(0);
  if (ZOLT_OptCred < 0 || ZOLT_OptCred > 3) ZOLT_OptCred = 0;
}

int MyGame::OnUpdate() {
  ++UpdatesThisGame;
  Sprtup = 0;
  ResetDraw();
  UpdateWorld();

  bool dispatch = true;
  if (ZOLT_Loader > 0) {
    LoadScreen();
    if (ZOLT_Loader != 0) dispatch = false;
  }

  if (dispatch) {
    if (ZOLT_GameMode == 0) {
      if (ZOLT_OptCred == 0) {
        MainMenu();
        if (ZOLT_EndofGame > 0) GameOver();
      }
      OverlayDispatch();
    } else {
      ZOLT_MenuPos[10] = -64;  // the menu's intro restarts when it shows again
      if (ZOLT_OptCred != 0) {
        OverlayDispatch();
      } else if (ZOLT_GameMode == 1 || ZOLT_GameMode == 10 || ZOLT_GameMode == 11) {
        if (ZOLT_GameMode == 1) {
          GotoMenu();
        } else if (ZOLT_GameMode == 10) {
          if (ZOLT_EndofGame > 0) {
            ZOLT_Paused = 0;  // no pausing while a game ends
            Game();
          } else if (ZOLT_Paused == 0) {
            Game();
          }
          InGame();
        } else {
          GotoGame();
        }
        if (ZOLT_EndofGame > 0) GameOver();
        OverlayDispatch();
      } else if (ZOLT_EndofGame > 0) {
        GameOver();
        OverlayDispatch();
      }
    }
  }

  Buffer();
  if (ZOLT_ForceSend == 1) {
    AbandonRequest();  // the forced send does not wait for the request in flight
    SendScores(0);
    ZOLT_ForceSend = 0;
  }
  UpdateOnline();
  DeliverReplies();
  return 0;
}

int MyGame::OnRender() {
  RenderWorld(0);
  return 0;
}
