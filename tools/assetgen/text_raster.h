// text_raster.h: TrueType glyphs rasterised with stb_truetype into coverage masks.
#pragma once

#include <stb_truetype.h>

#include <string>
#include <vector>

#include "canvas.h"

namespace assetgen {

class FontFace {
 public:
  // Reads and parses a TrueType file; false when it is missing or not a font.
  bool Load(const std::string& path);
  // Scale that maps the font's ascent-to-descent height to px pixels.
  float ScaleForPixelHeight(float px) const { return stbtt_ScaleForPixelHeight(&info, px); }
  // Scale that makes the height of capital letters cap pixels.
  float ScaleForCapHeight(float cap) const;
  bool HasGlyph(int codepoint) const { return stbtt_FindGlyphIndex(&info, codepoint) != 0; }

  stbtt_fontinfo info{};
  std::vector<unsigned char> bytes;
};

// One glyph at the given x and y scales with its pen at subpixel offset shiftX: the mask and
// the offset of its top-left corner from the pen on the baseline.
Mask RenderGlyph(const FontFace& face, int codepoint, float scaleX, float scaleY, float shiftX,
                 int* left, int* top);

// A line of text (ASCII) at the given scale, with extra letter spacing in pixels, in a mask
// padded by pad pixels on every side. *baseline receives the baseline's row in the mask.
Mask RenderLine(const FontFace& face, const std::string& text, float scale, float spacing,
                int pad, int* baseline = nullptr);

// Draws a line of text centred on (cx, cy) (centre of its ink): a soft shadow, an outline of
// outlineWidth pixels in outlineColour, then the letters painted by paint(x, y).
template <class Paint>
void DrawTitle(Canvas& c, const FontFace& face, const std::string& text, float scale,
               float spacing, float cx, float cy, float outlineWidth, Rgba outlineColour,
               Paint paint, float shadowDrop = 0) {
  int pad = static_cast<int>(outlineWidth + shadowDrop) + 8;
  Mask m = RenderLine(face, text, scale, spacing, pad);
  int x0, y0, x1, y1;
  if (!m.Bounds(&x0, &y0, &x1, &y1)) return;
  int ox = static_cast<int>(std::lround(cx - (x0 + x1 + 1) * 0.5f));
  int oy = static_cast<int>(std::lround(cy - (y0 + y1 + 1) * 0.5f));
  Mask outline = outlineWidth > 0 ? m.Dilated(outlineWidth) : m;
  if (shadowDrop > 0) {
    Mask shadow = outline.Blurred(static_cast<int>(shadowDrop * 0.5f) + 1);
    int d = static_cast<int>(shadowDrop);
    FillMaskColor(c, shadow, ox + d / 2, oy + d, Rgba{0, 0, 0, 0.45f});
  }
  if (outlineWidth > 0) FillMaskColor(c, outline, ox, oy, outlineColour);
  FillMask(c, m, ox, oy, paint);
}

}  // namespace assetgen
