// text.h: the bitmap-font text writer and small string helpers.
#pragma once

#include <array>

#include "host/zu_string.h"

namespace zolt {

inline int ZOLT_Font = 0;  // image slot of the font; 0 = none
// Advance widths in unscaled pixels of the characters 32..143 (entry c - 32). Made once at
// start and never changed.
extern std::array<int, 112> ZOLT_FontKern;

// No font (see ResetKit in kit/reset.h).
inline void ResetTextGlobals() { ZOLT_Font = 0; }

int LoadFont(int slot, const String& name);
// Queues one image record per glyph; returns the pen's x after the last character.
int Text(float x, float y, const String& text, float alignX = 0, float alignY = 0,
         float wavePhase = 0, float waveHeight = 0);
String rstr(const String& text, int width, const String& pad);
String Left(const String& text, int n);
String Right(const String& text, int n);

}  // namespace zolt
