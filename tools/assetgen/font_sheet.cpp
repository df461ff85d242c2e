// font_sheet.cpp: the kit's bitmap font (glyphs and controller button pictures) and the
// framework's small default font.
#include <cmath>
#include <string>

#include "assetgen.h"

namespace assetgen {

int FontAdvance(int code) {
  if (code < 32 || code > 126) return 0;
  switch (code) {
    case ' ': return 24;
    case '!': case '\'': case ',': case '.': case ':': case ';': case 'l': case '`': case '|':
      return 9;
    case 'i': return 11;
    case '(': case ')': case '[': case ']': return 15;
    case '"': return 17;
    case 'j': case '{': case '}': return 18;
    case '*': return 23;
    default: return 22;
  }
}

namespace {

constexpr int kFrame = 64;
constexpr float kCapHeight = 25.0f;   // pixels at size 1; lines are 38 pixels apart
constexpr float kGap = 3.0f;          // clear space between neighbouring glyphs
constexpr float kOutline = 1.5f;      // dark rim that keeps tinted text readable anywhere

// A glyph of the kit font. The text writer advances the pen by the character's width after
// drawing it centred on the pen, so the character owns the span from 11 pixels left of its pen
// to its width minus 11 right of it (spans of consecutive characters tile the line). The ink
// is centred in that span: for the common width 22 that is the frame's centre, narrow
// characters sit a little left of it.
Canvas Glyph(const FontFace& face, int code) {
  Canvas c(kFrame, kFrame);
  float scale = face.ScaleForCapHeight(kCapHeight);
  float width = static_cast<float>(FontAdvance(code));
  float room = width - kGap;
  int left, top;
  Mask probe = RenderGlyph(face, code, scale, scale, 0, &left, &top);
  int x0, y0, x1, y1;
  if (!probe.Bounds(&x0, &y0, &x1, &y1)) return c;
  float inkW = static_cast<float>(x1 - x0 + 1);
  float scaleX = inkW > room ? scale * room / inkW : scale;
  Mask g = RenderGlyph(face, code, scaleX, scale, 0, &left, &top);
  g.Bounds(&x0, &y0, &x1, &y1);
  float centre = kFrame * 0.5f + (width - 22.0f) * 0.5f;
  int baseline = static_cast<int>(std::lround(kFrame * 0.5f + kCapHeight * 0.5f));
  int ox = static_cast<int>(std::lround(centre - (x0 + x1 + 1) * 0.5f));
  int oy = baseline + top;
  Mask placed(kFrame, kFrame);
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      int px = ox + x, py = oy + y;
      if (px >= 0 && py >= 0 && px < kFrame && py < kFrame) placed.At(px, py) = g.At(x, y);
    }
  }
  FillMaskColor(c, placed.Dilated(kOutline), 0, 0, Rgba{0.05f, 0.05f, 0.1f, 0.8f});
  // Nearly white so that the draw colour tints it truly; a faint fall-off gives some depth.
  FillMask(c, placed, 0, 0, Linear(0, 20, 0, 46, Gray(1.0f), Gray(0.86f)));
  return c;
}

// Controller and keyboard pictures stand in a line of text after a two-character escape
// that moves the pen 56 pixels, so they are drawn right of the frame's centre.
constexpr float kPicX = 42.0f;
constexpr float kPicY = 32.0f;

void Label(Canvas& c, const FontFace& face, const std::string& text, float cap, float cx,
           float cy, Rgba colour) {
  float scale = face.ScaleForCapHeight(cap);
  Mask m = RenderLine(face, text, scale, 0, 2);
  int x0, y0, x1, y1;
  if (!m.Bounds(&x0, &y0, &x1, &y1)) return;
  float w = static_cast<float>(x1 - x0 + 1);
  if (w > cap * 1.6f && text.size() > 1) {  // long labels are squeezed to fit the button
    m = RenderLine(face, text, scale * cap * 1.6f / w, 0, 2);
    m.Bounds(&x0, &y0, &x1, &y1);
  }
  int ox = static_cast<int>(std::lround(cx - (x0 + x1 + 1) * 0.5f));
  int oy = static_cast<int>(std::lround(cy - (y0 + y1 + 1) * 0.5f));
  FillMaskColor(c, m, ox, oy, colour);
}

void RoundButton(Canvas& c, const FontFace& face, Rgba body, const std::string& label,
                 bool lit) {
  float r = 17.0f;
  FillColor(c, Circle{kPicX + 1, kPicY + 2, r + 1.5f}, Rgba{0, 0, 0, 0.45f}, 2.0f);
  if (lit) FillColor(c, Circle{kPicX, kPicY, r + 3}, Gray(1.0f), 1.0f);
  FillColor(c, Circle{kPicX, kPicY, r + 1.2f}, Rgba{0.08f, 0.08f, 0.12f, 1});
  Fill(c, Circle{kPicX, kPicY, r},
       Radial(kPicX - 6, kPicY - 7, r * 1.8f, Shade(body, lit ? 1.6f : 1.25f), Shade(body, 0.7f)));
  Fill(c, Ellipse{kPicX - 3, kPicY - 9, 10, 5},
       Linear(0, kPicY - 14, 0, kPicY - 4, Gray(1, 0.7f), Gray(1, 0.0f)));
  Label(c, face, label, 14, kPicX, kPicY + 1, lit ? Shade(body, 0.4f) : Gray(1.0f));
}

void Shoulder(Canvas& c, const FontFace& face, const std::string& label, bool lit) {
  RoundRect body{kPicX, kPicY, 19, 12, 9};
  FillColor(c, Offset(Grow(body, 1.5f), 1, 2), Rgba{0, 0, 0, 0.45f}, 2.0f);
  if (lit) FillColor(c, Grow(body, 3), Gray(1.0f));
  FillColor(c, Grow(body, 1.2f), Rgba{0.08f, 0.08f, 0.12f, 1});
  Fill(c, body, Linear(0, kPicY - 12, 0, kPicY + 12, Gray(lit ? 0.95f : 0.75f), Gray(0.35f)));
  Label(c, face, label, 12, kPicX, kPicY, lit ? Gray(0.15f) : Gray(1.0f));
}

void SmallPill(Canvas& c, bool pointsRight) {
  RoundRect body{kPicX, kPicY, 15, 9, 9};
  FillColor(c, Offset(Grow(body, 1.5f), 1, 2), Rgba{0, 0, 0, 0.45f}, 2.0f);
  FillColor(c, Grow(body, 1.2f), Rgba{0.08f, 0.08f, 0.12f, 1});
  Fill(c, body, Linear(0, kPicY - 9, 0, kPicY + 9, Gray(0.8f), Gray(0.4f)));
  float d = pointsRight ? 1.0f : -1.0f;
  FillColor(c, Tri(kPicX + 6 * d, kPicY, kPicX - 4 * d, kPicY - 6, kPicX - 4 * d, kPicY + 6),
            Gray(1.0f));
}

// The direction pad; lit: 0 none, 1 up, 2 down, 3 left, 4 right.
void DPad(Canvas& c, int lit) {
  auto cross = Union(RoundRect{kPicX, kPicY, 7, 19, 3}, RoundRect{kPicX, kPicY, 19, 7, 3});
  FillColor(c, Offset(Grow(cross, 1.5f), 1, 2), Rgba{0, 0, 0, 0.45f}, 2.0f);
  FillColor(c, Grow(cross, 1.2f), Rgba{0.08f, 0.08f, 0.12f, 1});
  Fill(c, cross, Radial(kPicX - 5, kPicY - 6, 30, Gray(0.7f), Gray(0.35f)));
  const float dirs[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    float ax = kPicX + dirs[i][0] * 13, ay = kPicY + dirs[i][1] * 13;
    float px = -dirs[i][1], py = dirs[i][0];  // perpendicular
    Polygon arrow = Tri(ax + dirs[i][0] * 4, ay + dirs[i][1] * 4, ax + px * 4.5f, ay + py * 4.5f,
                        ax - px * 4.5f, ay - py * 4.5f);
    bool on = lit == i + 1;
    if (on) FillColor(c, Grow(arrow, 2.5f), Hex(0xffe040));
    FillColor(c, arrow, on ? Hex(0x603000) : Gray(0.15f, 0.8f));
  }
  FillColor(c, Circle{kPicX, kPicY, 3.5f}, Gray(0.2f, 0.6f));
}

void KeyCap(Canvas& c, const FontFace& face, const std::string& label) {
  RoundRect cap{kPicX, kPicY, 17, 17, 5};
  FillColor(c, Offset(Grow(cap, 1.5f), 1, 2), Rgba{0, 0, 0, 0.45f}, 2.0f);
  FillColor(c, Grow(cap, 1.2f), Rgba{0.1f, 0.1f, 0.14f, 1});
  Fill(c, cap, Linear(0, kPicY - 17, 0, kPicY + 17, Gray(0.82f), Gray(0.55f)));
  Fill(c, RoundRect{kPicX, kPicY - 2.5f, 13, 12.5f, 4},
       Linear(0, kPicY - 15, 0, kPicY + 10, Gray(1.0f), Gray(0.86f)));
  Label(c, face, label, 14, kPicX, kPicY - 2.5f, Gray(0.12f));
}

Canvas ButtonPicture(const FontFace& face, int frame) {
  Canvas c(kFrame, kFrame);
  const Rgba green = Hex(0x3cc84a), red = Hex(0xe5483c), blue = Hex(0x3c7ae5),
             yellow = Hex(0xf0c030);
  switch (frame) {
    case 96: RoundButton(c, face, green, "A", false); break;
    case 97: RoundButton(c, face, red, "B", false); break;
    case 98: RoundButton(c, face, blue, "X", false); break;
    case 99: RoundButton(c, face, yellow, "Y", false); break;
    case 100: Shoulder(c, face, "LB", false); break;
    case 101: Shoulder(c, face, "RB", false); break;
    case 102: SmallPill(c, false); break;
    case 103: SmallPill(c, true); break;
    case 104: DPad(c, 0); break;
    case 105: DPad(c, 1); break;
    case 106: DPad(c, 2); break;
    case 107: DPad(c, 3); break;
    case 108: DPad(c, 4); break;
    case 109: RoundButton(c, face, Hex(0xc0c0c0), "", true); break;
    case 110: Shoulder(c, face, "", true); break;
    case 111: RoundButton(c, face, Hex(0x808890), "", false); break;
    default: {
      // Keyboard keys: the letters of the controls, then the other action keys Z, X, C.
      static const char* kKeys = "JKLIUOQEFWSADZXC";
      KeyCap(c, face, std::string(1, kKeys[frame - 112]));
      break;
    }
  }
  return c;
}

bool WriteKitFont(const std::string& dir, const Fonts& fonts) {
  Sheet sheet(kFrame, kFrame, 128, 16);
  for (int f = 1; f < 96; ++f) sheet.Put(f, Glyph(fonts.bold, 32 + f));
  for (int f = 96; f < 128; ++f) sheet.Put(f, ButtonPicture(fonts.bold, f));
  return SaveReported(dir + "/common/bandwidth.png", sheet.canvas);
}

// The framework's fallback font: 96 glyphs of 8 x 14 pixels side by side, each with a clear
// pixel column left and right.
bool WriteDefaultFont(const std::string& dir, const Fonts& fonts) {
  const int cellW = 10, cellH = 14;
  Canvas sheet(cellW * 96, cellH);
  float scale = fonts.mono.ScaleForCapHeight(9.0f);
  for (int i = 1; i < 96; ++i) {
    int left, top;
    Mask g = RenderGlyph(fonts.mono, 32 + i, scale, scale, 0, &left, &top);
    int x0, y0, x1, y1;
    if (!g.Bounds(&x0, &y0, &x1, &y1)) continue;
    int ox = cellW * i + 1 + static_cast<int>(std::lround(4.0f - (x0 + x1 + 1) * 0.5f));
    int oy = 11 + top;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        int px = ox + x, py = oy + y;
        // Keep each glyph inside its 8 pixels so the padding columns stay clear.
        if (px < cellW * i + 1 || px > cellW * i + 8 || py < 0 || py >= cellH) continue;
        sheet.Blend(px, py, Gray(1.0f), g.At(x, y));
      }
    }
  }
  return SaveReported(dir + "/vexo_font.png", sheet);
}

}  // namespace

bool WriteFontSheets(const std::string& dir, const Fonts& fonts) {
  return WriteKitFont(dir, fonts) && WriteDefaultFont(dir, fonts);
}

}  // namespace assetgen
