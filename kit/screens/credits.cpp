// credits.cpp: the credit table, this game's credit list and the credits screen.
#include "kit/screens/credits.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/menu.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "render/graphics.h"

namespace zolt {

namespace {

constexpr int kEntryStrings = 5;
constexpr int kPhaseWrap = 270;  // past this the next entry starts at -89 degrees
constexpr int kHeadingRows = 17;

// Where the fixed blocks take their names from: the author's handle (entry 0, field 2) and the
// framework's name (entry 1, field 3).
constexpr int kAuthorString = 2;
constexpr int kToolString = 8;

bool Held(int slot) { return PlayKey(slot, -2) != 0; }

float SinDeg(float degrees) { return std::sin(degrees * graphics::D2R); }

// The x near the wanted one at which a text written centred (alignX 1) at the current size keeps
// its glyphs on the virtual screen: a long name in a corner block moves inward instead of being
// cut by the edge. The measure is the writer's: the leading space and every character but the
// last.
float KeptOnScreen(float x, const String& text) {
  const float sx = std::fabs(ZOLT_DrawStyle[StyleSizeX]);
  auto width = [](int c) { return c >= 32 && c <= 141 ? ZOLT_FontKern[c - 32] : 0; };
  float l = std::trunc(width(' ') * sx);
  for (size_t i = 0; i + 1 < text.size(); ++i) l = std::trunc(l + width(text[i]) * sx);
  const float halfGlyph = 12 * sx;  // from a glyph's centre to the edge of its ink
  x = std::max(x, l / 2 - halfGlyph);
  return std::min(x, jscrw - l / 2 - halfGlyph);
}

void CentredText(float x, float y, const String& text) { Text(KeptOnScreen(x, text), y, text, 1, 1); }

}  // namespace

int AddCredit(const String& heading, const String& line1, const String& line2, const String& line3,
              const String& line4) {
  const int a = ZOLT_Creds;
  if (a < 0 || a + kEntryStrings > kCreditStrings) return 0;  // the table is full
  ZOLT_Creds = a + kEntryStrings;
  ZOLT_Cred[a] = heading;
  ZOLT_Cred[a + 1] = line1;
  ZOLT_Cred[a + 2] = line2;
  ZOLT_Cred[a + 3] = line3;
  ZOLT_Cred[a + 4] = line4;
  return 0;
}

int DefaultCredits() {
  struct Entry {
    const char* fields[kEntryStrings];
  };
  static constexpr Entry kEntries[] = {
      {{"A game by", "", "the Gorbulin developers", "", ""}},
      {{"Developed", "using", "the ZOLT kit and its", "Kestle framework", "\\o/yeay\\o/"}},
      {{"Many thanks to", "", "the GLFW developers", "for the wonderful", "window and input library"}},
      {{"Graphics", "", "Mostly by", "the Gorbulin developers", ""}},
      {{"Font", "DejaVu Sans", "Condensed Bold, Bold", "and Mono Bold", "by Bitstream & DejaVu"}},
      {{"Audio", "Sound Effects", "created with", "the game's own", "sound generator"}},
      {{"Sound Effects", "played with", "OpenAL Soft", "", ""}},
      {{"Music", "Created with", "the same generator", "", "and libvorbis"}},
      {{"Built on", "", "GLFW and OpenGL", "OpenAL Soft", "stb and libvorbis"}},
      {{"Tested with", "", "GoogleTest", "", "and Xvfb"}},
      {{"Special Hello", "to", "you, the player", "", "Thanks for Playing!"}},
      {{"Hello to", "everyone who", "builds it from source", "", "Thanks for sticking around!"}},
      {{"Thanks to", "Sean Barrett", "and Xiph.Org", "for help with", "pictures and sound"}},
  };
  for (const Entry& e : kEntries) {
    AddCredit(S(e.fields[0]), S(e.fields[1]), S(e.fields[2]), S(e.fields[3]), S(e.fields[4]));
  }
  return 0;
}

int Credits(int /*mode*/) {
  // Advance: one degree per update, five while a direction is held; 360 degrees per entry.
  const bool fast = Held(CtlUp) || Held(CtlLeft) || Held(CtlRight) || Held(CtlDown);
  const int a = ZOLT_CredTickA + (fast ? 5 : 1);
  ZOLT_CredTickA = a;
  if (a > kPhaseWrap) {
    ZOLT_CredTickA = a - 360;
    ZOLT_CredTickB += kEntryStrings;
  }
  // The last entry (the empty one) is never current: the list starts again with entry 0.
  if (ZOLT_CredTickB >= ZOLT_Creds - kEntryStrings || ZOLT_CredTickB < 0) ZOLT_CredTickB = 0;

  TileBackdrop();

  const bool leaveHeld = Held(CtlButton1) || Held(CtlButton2) || Held(CtlButton3) || Held(CtlBack);
  if (!leaveHeld && mdAll == 0) kdis[38] = 0;
  if ((leaveHeld || mdAll != 0) && kdis[38] == 0) {
    LockKeys();
    ZOLT_OptCred = 0;
    PlaySFX(99);
  }

  // Fixed corner blocks: the author at the top left, the framework at the bottom right.
  ResetDraw();
  const float w = static_cast<float>(jscrw), h = static_cast<float>(jscrh);
  SetSize(0.5f);
  Text(96, 24, S("A Game by"), 1, 1);
  CentredText(96, 52, ZOLT_Cred[kAuthorString]);
  Text(96, 80, S("for"), 1, 1);
  SetSize(1);
  DrawImg(90, 96, 128, 10);
  SetSize(0.5f);
  Text(w - 96, h - 128, S("Created using"), 1, 1);
  SetSize(1);
  DrawImg(90, w - 96, h - 80, 9);
  SetSize(0.5f);
  CentredText(w - 96, h - 32, ZOLT_Cred[kToolString]);

  // Glow: four pictures swell one after another before the entry and vanish after it.
  const float phase = static_cast<float>(ZOLT_CredTickA);
  auto grow = [&](float b) { return std::clamp(SinDeg(phase) * 10 + b, 0.0f, 1.0f); };
  const float ms = static_cast<float>(app::Millisecs());
  const float cx = static_cast<float>(jscrw / 2), cy = static_cast<float>(jscrh / 2);
  SetCol(255, 255, 255, 0.1f);
  SetSize(1.9f * grow(9));
  SetRot(0);
  DrawImg(91, cx, cy, 3);
  SetCol(255, 255, 0, 0.4f);
  SetSize(1.7f * grow(8.5f));
  SetRot(ms / 22);
  DrawImg(91, cx, cy, 1);
  SetCol(255, 128, 0, 0.4f);
  SetSize(1.5f * grow(8) * SinDeg(ms / 27.5f), 1.5f * grow(8));  // turns over like a spun coin
  SetRot(ms / 11.5f);
  DrawImg(91, cx, cy, 0);
  SetCol(0, 128, 255, 0.4f);
  SetSize(1.3f * grow(7.5f));
  SetRot(-ms / 15);
  DrawImg(91, cx, cy, 2);

  // The entry grows out of the middle: five lines 32 x c apart, the heading on top.
  ResetDraw();
  const float c = grow(6);
  SetSize(0.75f * c);
  for (int f = 0; f < kEntryStrings; ++f) {
    Text(cx, cy + (f - 2) * 32 * c, ZOLT_Cred[ZOLT_CredTickB + f], 1, 1);
  }

  // The coming headings, each one line lower and fainter, wrapping past the end of the table.
  ResetDraw();
  SetSize(0.25f);
  if (ZOLT_Creds > 0) {
    for (int i = 0; i < kHeadingRows; ++i) {
      Alpha(0.05f * (16 - i));
      Text(8, h - 192 + 12.0f * i, ZOLT_Cred[(ZOLT_CredTickB + kEntryStrings * i) % ZOLT_Creds], 0, 1);
    }
  }

  // Top right: the games this profile has played and the window's size in pixels.
  ResetDraw();
  SetSize(0.5f);
  Text(w - 4, 4, S("Plays : ") + ToString(ZOLT_Set[GamesPlayed]), 2, 0);
  Text(w - 4, 26, ToString(RealW) + S(":") + ToString(RealH), 2, 0);
  return 0;
}

}  // namespace zolt
