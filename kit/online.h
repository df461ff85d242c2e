// online.h: the online score exchange: the player's best scores go to the score server in one
// scrambled HTTP GET, and the server's reply fills the online tables (ZOLT_OnScore,
// ZOLT_OnName in kit/scores.h).
//
// Everything here runs on the main thread: SendScores and GetURL inside the update, the
// completion from the asynchronous event dispatch at its end. The kit does not own the HTTP
// request: GetURL hands the finished address to ZOLT_OpenRequest, which the game installs (it
// creates the request with itself as the completion target and forwards the completion to
// OnHttpRequestComplete below). Tests install their own to see what would be requested.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "host/zu_string.h"
#include "kit/scores.h"

namespace zolt {

inline int ZOLT_GameVersion = 1;           // sent with every request
inline String ZOLT_Keyword = S("Keyword");  // the scrambling keyword; the game sets its own
inline std::array<int, 64> ZOLT_Scramble{};  // key table of keyword and game number, 0..91
// The score server's base URL, ending in "/"; empty turns sending off. Set at start-up from
// ResolveScoreURL.
inline String ZOLT_ScoreURL;
// Starts one GET of the given address; the request's completion must reach
// OnHttpRequestComplete. Without one nothing can be sent.
inline std::function<void(const String& address)> ZOLT_OpenRequest;
// Lets go of the request in flight, if any, for good: its connection is closed, and its
// completion must never reach OnHttpRequestComplete. Installed beside ZOLT_OpenRequest.
inline std::function<void()> ZOLT_DropRequest;
// Updates a request may stay in flight before sending is allowed again: a server that accepts
// the connection and never answers (or trickles) must not stop the exchange for the rest of
// the run.
inline constexpr int kRequestPatience = 60 * 60;   // one minute
inline int ZOLT_RequestPatience = kRequestPatience;  // updates; tests shorten it
inline int ZOLT_RequestAge = 0;                    // updates since the request in flight started

// Puts every global above back to its start-up value: no keyword of the game's, no URL, no
// request opener (see ResetKit in kit/reset.h).
inline void ResetOnlineGlobals() {
  ZOLT_GameVersion = 1;
  ZOLT_Keyword = S("Keyword");
  ZOLT_Scramble.fill(0);
  ZOLT_ScoreURL = String();
  ZOLT_OpenRequest = nullptr;
  ZOLT_DropRequest = nullptr;
  ZOLT_RequestPatience = kRequestPatience;
  ZOLT_RequestAge = 0;
}

// ZOLT_GameNum = |n|, then the key table is rebuilt.
int SetGameNumber(int n);
// ZOLT_Keyword = k, then the key table is rebuilt.
int SetKeyword(const String& k);
// Rebuilds ZOLT_Scramble from keyword and game number; with an empty keyword or a game number
// of 0 the table keeps its old contents.
int Rescramble();
// The text scrambled with ZOLT_Scramble: same length, characters space .. "{" only.
String Scramble(const String& text);

// Sends the best score of every game type (mode 0) unless sending is off, no name is entered
// or a request is in flight.
int SendScores(int mode);
// Requests url + text, text first placeholder-encoded when encode is 1.
int GetURL(const String& url, const String& text, int encode);
// A request ended (with a reply, an empty reply or a failed connection): sending is allowed
// again, and a reply starting with "OnlineScores" is taken in.
int OnHttpRequestComplete(const String& responseText);
// Takes the online tables from a reply. Nothing in it reaches the profile.
int ManageOnline(const String& reply);
// Stops waiting for the request in flight: it is dropped (ZOLT_DropRequest) and sending is
// allowed again. Used by the give-up, the forced send, resuming and quitting.
int AbandonRequest();
// Once per update, after the forced send: abandons the request in flight once it has outlived
// ZOLT_RequestPatience updates.
int UpdateOnline();

// The score server's base URL: the command line's value when given, else the environment
// variable GORBULIN_SCORE_URL when set, else http://127.0.0.1:8527/. Surrounding blanks are
// dropped and a missing final "/" is added; an empty value turns sending off.
String ResolveScoreURL(const std::optional<std::string>& commandLine);

}  // namespace zolt
