// profile.h: the player profile kept between runs: settings, name, identity and the local
// score tables, saved as one checked text in the host's state file.
#pragma once

#include <array>
#include <string_view>

#include "host/zu_string.h"

namespace zolt {

// Settings entries in use.
enum : int {
  MusicVolume = 0,
  EffectsVolume = 1,
  GamesPlayed = 5,
  ProfileGame = 6,
  InvertLeftY = 11,
  InvertRightY = 12,
  Overscan = 21,
  StatsOverlay = 22,
  ScreenshotSetting = 23,
};

// Layout of one game type's row of 20 score entries (the row of type t starts at 20 * t).
enum : int {
  kRowBest = 0,        // best five scores, highest first
  kRowLast = 5,        // last five scores, newest first
  kRowCompanion = 10,  // the companion value of each best score, same order
  kRowLength = 20,
};

// SetSet's value that asks for a read instead of a write.
inline constexpr int kSetSetRead = -3717;

// Fields of the saved text, the empty one after the last "|" included.
inline constexpr int kProfileFieldCount = 10535;

inline std::array<int, 256> ZOLT_Set{};      // settings; entries 0..200 are saved
inline std::array<int, 16> ZOLT_Username{};  // character code - 32; entries 0..12 form the name
inline int ZOLT_UserIDA = 0;                 // local date YYYYMMDD the identity was made
inline int ZOLT_UserIDB = 0;                 // time stamp HHMMSS * 1000 + random 0..999
inline std::array<int, 10000> ZOLT_Score{};  // local score tables, one row per game type
inline int ZOLT_LastRank = 0;                // best-five place of the last finished game, -1 none
inline int ZOLT_LastPlay = 0;                // game type of the last finished game

// Puts every global above back to its start-up value: no settings, name, identity or scores
// (see ResetKit in kit/reset.h).
inline void ResetProfileGlobals() {
  ZOLT_Set.fill(0);
  ZOLT_Username.fill(0);
  ZOLT_UserIDA = ZOLT_UserIDB = 0;
  ZOLT_Score.fill(0);
  ZOLT_LastRank = ZOLT_LastPlay = 0;
}

// Writes the default settings (entries 0, 1, 11, 12, 21, 22); every other entry is kept.
int SetDefaults();
// Stores this game's number in entry 6 and writes the profile text to the state file.
int Save();
// Reads the state file into the profile; anything missing or failing its check gives
// defaults. Never fails.
int Load();
// Resets the first four name characters to "Name" and makes a new identity.
int NewUser();
// The name for display and sending: 13 characters, "Enter Name   " while the default.
String MyName();
// The identity for sending: 17 digits, the date part (8) then the time-and-random part (9).
String MyUserID();
// Reads (value kSetSetRead) or writes a settings entry; 0 for entries outside 0..249.
int SetSet(int entry, int value);
// Enters a finished game of the current game type into the score tables and saves.
int EnterScore(float score, float companion);

// --- The saved text, usable without a host ---
// The profile as saved, with entry 6 as it stands (Save sets it first).
String ProfileText();
// Everything Load does once the state file's text is read.
void LoadProfileText(const String& text);
// The integer value of one field: like C atoi over its first 63 characters, each taken as its
// low 8 bits. Values beyond the int range are clamped to it.
int ProfileFieldValue(std::u16string_view field);

}  // namespace zolt
