// text.cpp: the bitmap-font text writer (one image record per glyph) and small string
// helpers for the screens.
#include "kit/text.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/profile.h"
#include "render/graphics.h"

namespace zolt {

namespace {

constexpr char16_t kButtonCode = 172;  // followed by a selector letter: a button picture
constexpr int kGlyphSize = 64;         // one font frame, pixels
constexpr int kFontFrames = 128;

std::array<int, 112> MakeFontKern() {
  std::array<int, 112> kern{};
  for (int c = 33; c <= 126; ++c) kern[c - 32] = 22;
  kern[0] = 24;  // space
  for (char c : {'!', '\'', ',', '.', ':', ';', 'l', '`', '|'}) kern[c - 32] = 9;
  kern['i' - 32] = 11;
  for (char c : {'(', ')', '[', ']'}) kern[c - 32] = 15;
  kern['"' - 32] = 17;
  for (char c : {'j', '{', '}'}) kern[c - 32] = 18;
  kern['*' - 32] = 23;
  return kern;  // 127..143 stay 0
}

// The advance width of a character, unscaled; 0 outside the font's character range.
int Width(int c) { return c >= 32 && c <= 141 ? ZOLT_FontKern[c - 32] : 0; }

// The text as the writer sees it: a leading space, then the caller's characters. Indexing
// it in place spares building the longer string.
struct Spaced {
  const String& text;
  int size() const { return static_cast<int>(text.size()) + 1; }
  int operator[](int i) const { return i == 0 ? ' ' : text[i - 1]; }
};

// The frame of a button picture for a selector, by the control method last used.
int ButtonFrame(int selector) {
  struct Button {
    char letter;
    int pad, keyboard, flash;  // flash 0: none
  };
  static constexpr Button kButtons[] = {
      {'J', 96, 112, 109},  {'K', 97, 113, 109},  {'L', 98, 114, 109}, {'I', 99, 115, 109},
      {'U', 100, 116, 110}, {'O', 101, 117, 110}, {'Q', 102, 118, 0},  {'E', 103, 119, 0},
      {'F', 104, 120, 0},   {'W', 105, 121, 104}, {'S', 106, 122, 104}, {'A', 107, 123, 104},
      {'D', 108, 124, 104},
  };
  int pad = selector, keyboard = selector + 16, flash = 0;
  for (const Button& b : kButtons) {
    if (b.letter == selector) {
      pad = b.pad;
      keyboard = b.keyboard;
      flash = b.flash;
      break;
    }
  }
  if (KeyPadMouse == 0) return keyboard;
  // A joystick flashes some pictures for the first 200 ms of every half second.
  if (KeyPadMouse == 1 && flash != 0 && app::Millisecs() % 500 <= 199) return flash;
  return pad;
}

}  // namespace

std::array<int, 112> ZOLT_FontKern = MakeFontKern();

int LoadFont(int slot, const String& name) {
  if (slot < 0 || slot >= static_cast<int>(ZOLT_Img.size())) return 0;
  LoadImg(slot, name, kGlyphSize, kGlyphSize, kFontFrames);
  ZOLT_Font = slot;
  return 0;
}

int Text(float x, float y, const String& text, float alignX, float alignY, float wavePhase,
         float waveHeight) {
  if (ZOLT_Font == 0) return 0;
  const Spaced str{text};
  const int n = str.size();
  const float sx = ZOLT_DrawStyle[StyleSizeX];
  const float sy = ZOLT_DrawStyle[StyleSizeY];
  const float theta = std::trunc(ZOLT_DrawStyle[StyleRotation]) * graphics::D2R;
  const float cs = std::cos(theta);
  const float sn = std::sin(theta);

  // Measure from the centre of the leading space to the centre of the last glyph,
  // truncating after each character.
  float l = 0;
  for (int i = 0; i < n - 1; ++i) {
    const int c = str[i];
    int width = Width(c);
    if (c == kButtonCode) {
      width = 30;
      ++i;  // the selector takes no room of its own
    }
    l = std::trunc(l + width * sx);
  }

  const float startX = x - cs * l * alignX / 2 - (alignY - 1) / 2 * 44 * sx * sn;
  const float startY = y + sn * l * alignX / 2 - (alignY - 1) / 2 * 44 * sy * cs;
  const float margin = 128.0f + ZOLT_Set[Overscan];
  const bool canDraw = ZOLT_Font >= 1 && ZOLT_Font <= 99;

  float px = startX, py = startY;
  int lines = 0;
  for (int i = 0; i < n; ++i) {
    const int c = str[i];
    if (c == 0) continue;  // skipped without moving the pen
    int frame = c - 32;
    int k = (c >= 32 && c <= 141) ? Width(c) - 28 : 0;
    if (c == kButtonCode) {
      if (i + 1 >= n) break;  // no selector follows: nothing to draw
      frame = ButtonFrame(str[++i]);
      k = 28;
    } else if (c == '\\' && i + 1 < n && str[i + 1] == 'n') {
      // The two characters "\n" break the line; the pen restarts from the start point.
      ++lines;
      ++i;
      px = startX + sn * lines * (k + 28) * sy + cs * (k + 44) * sx;
      py = startY + cs * (k + 44) * sy * lines;
      continue;
    }
    if (canDraw && frame >= 1 && frame <= 127 && px > -margin && px < jscrw + margin &&
        py > -margin && py < jscrh + margin) {
      const float wave = waveHeight > 0 ? waveHeight * std::sin((px * 0.5f + wavePhase) * graphics::D2R) : 0;
      DrawImg(ZOLT_Font, px, py + wave, frame);
    }
    px += (k + 28) * sx * cs;
    py -= (k + 21) * sx * sn;
  }
  return static_cast<int>(px);
}

String rstr(const String& text, int width, const String& pad) {
  String padded;
  padded.reserve(pad.size() * 24 + text.size());
  for (int i = 0; i < 24; ++i) padded += pad;
  padded += text;
  return Right(padded, width);
}

String Left(const String& text, int n) {
  const size_t count = static_cast<size_t>(std::clamp(n, 0, static_cast<int>(text.size())));
  return text.substr(0, count);
}

String Right(const String& text, int n) {
  const size_t count = static_cast<size_t>(std::clamp(n, 0, static_cast<int>(text.size())));
  return text.substr(text.size() - count);
}

}  // namespace zolt
