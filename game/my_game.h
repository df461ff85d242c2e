// my_game.h: Gorbulin's game object: creation, the per-update screen dispatch, rendering,
// level generation and play.
#pragma once

#include <memory>

#include "app/app.h"
#include "host/zu_string.h"
#include "net/http_request.h"

// The game object. It is also the completion target of its score requests: the kit's exchange
// hands it each address to request, and it hands each completion back to the kit.
class MyGame : public App, public IOnHttpRequestComplete {
 public:
  int OnCreate() override;
  int OnResume() override;
  int OnUpdate() override;
  int OnRender() override;
  // The program ends: the score request in flight is dropped.
  int OnEnd() override;

  // Generates the next level of the running game (sets LevelReady on success).
  int NewLevel();
  // The cell type at (x, y), 0 outside the grid.
  int isSolid(int x, int y);
  // One update of play.
  int Game();
  // One update of the loading screen (loads the next asset of the schedule).
  int LoadScreen();
  // One update of the title screen: the main menu or the difficulty menu, and the score boards.
  int MainMenu();
  // The in-game overlay (pause key and pause button), after play in every update of play.
  int InGame();
  // One update of the end-of-game sequence.
  int GameOver();
  // Starts a game at the current difficulty.
  int GotoGame();
  // Ends a game and records its score.
  int GotoMenu();

  // Starts one GET of address with this object as the completion target (kept in request).
  void OpenRequest(const String& address);
  // Abandons the request in flight (its socket closed, its completion never delivered) and
  // forgets it.
  void DropRequest();
  // A score request ended: the response text of the request in flight goes to the kit; the
  // completion of any other request changes nothing.
  void OnHttpRequestComplete(std::shared_ptr<HttpRequest> req) override;
  // Delivers completed network operations (or, in a replay, the journal's replies).
  void DeliverReplies();

  int LevelReady = 0;  // 1 when the current level was generated successfully
  std::shared_ptr<HttpRequest> request;  // the score request in flight; null when none
  long long UpdatesThisGame = 0;  // updates since creation or the last game's start
};
