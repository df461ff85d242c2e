// profile.h: the player profile kept between runs: settings, name, identity and the local
// score tables, saved as one checked text in the host's state file.
#pragma once

#include <array>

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

inline std::array<int, 256> ZOLT_Set{};
inline std::array<int, 16> ZOLT_Username{};  // character code - 32
inline int ZOLT_UserIDA = 0;
inline int ZOLT_UserIDB = 0;
inline std::array<int, 10000> ZOLT_Score{};
inline int ZOLT_LastRank = 0;
inline int ZOLT_LastPlay = 0;

// Writes the default settings (entries 0, 1, 11, 12, 21, 22).
int SetDefaults();
int Save();
int Load();
int NewUser();
String MyName();
String MyUserID();
int SetSet(int entry, int value);
// Enters a finished game of the current game type into the score tables and saves.
int EnterScore(float score, float companion);

}  // namespace zolt
