// credits.h: the credit table and the credits screen, which shows one entry at a time growing
// out of the middle over spinning glow pictures, with the coming headings fading below.
#pragma once

#include <array>

#include "host/zu_string.h"

namespace zolt {

// Entry e is strings 5e (its heading) to 5e + 4 (the lines under it); an empty string is an
// empty line.
inline constexpr int kCreditStrings = 1024;  // room for 204 entries
inline std::array<String, kCreditStrings> ZOLT_Cred{};
inline int ZOLT_Creds = 0;       // strings in use: 5 x the number of entries
inline int ZOLT_CredTickA = 0;   // phase of the current entry in degrees, -89..270
inline int ZOLT_CredTickB = 0;   // index of the current entry's heading, a multiple of 5

// An empty credit table at its start (see ResetKit in kit/reset.h).
inline void ResetCreditGlobals() {
  ZOLT_Cred.fill(String());
  ZOLT_Creds = ZOLT_CredTickA = ZOLT_CredTickB = 0;
}

// Appends one entry; an entry beyond the table's room is dropped.
int AddCredit(const String& heading, const String& line1, const String& line2, const String& line3,
              const String& line4);
// Appends this game's credit list (13 entries).
int DefaultCredits();
// One update of the credits screen. A confirm or back control, or a tap anywhere, sets
// ZOLT_OptCred to 0. mode is unused (the game passes 0).
int Credits(int mode);

}  // namespace zolt
