// text_raster.cpp: glyph and line rasterisation with stb_truetype.
#include "text_raster.h"

#include <cmath>
#include <cstdio>

namespace assetgen {

// Reads the whole file in 64 KiB chunks into bytes, then parses it from there. Any earlier
// contents of bytes are dropped first, so a failed call leaves the face unusable.
bool FontFace::Load(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  // An empty or unreadable file fails here, before stb_truetype sees any data.
  if (bytes.empty()) return false;
  // Only the first font of a file is used. A negative offset means there is no font at index 0.
  int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
  return offset >= 0 && stbtt_InitFont(&info, bytes.data(), offset) != 0;
}

float FontFace::ScaleForCapHeight(float cap) const {
  int x0, y0, x1, y1;
  // Takes the top of the 'H' outline box (y1, in font units above the baseline) as the cap height.
  // If 'H' is missing or sits on or below the baseline, it falls back to a pixel height of 1.4
  // times cap.
  if (!stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1) || y1 <= 0) {
    return ScaleForPixelHeight(cap * 1.4f);
  }
  // For example, cap 40 with an 'H' top of 1400 units gives a scale of 40 / 1400, about 0.0286.
  return cap / static_cast<float>(y1);
}

Mask RenderGlyph(const FontFace& face, int codepoint, float scaleX, float scaleY, float shiftX,
                 int* left, int* top) {
  int x0, y0, x1, y1;
  // The box is in pixels relative to the pen on the baseline, with y growing downwards, so top is
  // usually negative.
  stbtt_GetCodepointBitmapBoxSubpixel(&face.info, codepoint, scaleX, scaleY, shiftX, 0, &x0, &y0,
                                      &x1, &y1);
  *left = x0;
  *top = y0;
  int w = x1 - x0, h = y1 - y0;
  // Glyphs with no ink, such as a space, give an empty Mask, but left and top are still set.
  if (w <= 0 || h <= 0) return Mask();
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
  stbtt_MakeCodepointBitmapSubpixel(&face.info, pixels.data(), w, h, w, scaleX, scaleY, shiftX, 0,
                                    codepoint);
  Mask m(w, h);
  // Coverage bytes 0..255 become 0..1.
  for (size_t i = 0; i < pixels.size(); ++i) m.v[i] = pixels[i] / 255.0f;
  return m;
}

Mask RenderLine(const FontFace& face, const std::string& text, float scale, float spacing,
                int pad, int* baseline) {
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
  // First pass: pen positions.
  std::vector<float> pens;
  float pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each byte is one codepoint, so bytes above 127 become codepoints 128..255 rather than being
    // decoded as UTF-8.
    int cp = static_cast<unsigned char>(text[i]);
    pens.push_back(pen);
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&face.info, cp, &advance, &bearing);
    // The spacing is added after every glyph, including the last, so the final pen and the mask
    // width include one trailing spacing.
    pen += advance * scale + spacing;
    if (i + 1 < text.size()) {
      pen += stbtt_GetCodepointKernAdvance(&face.info, cp, static_cast<unsigned char>(text[i + 1])) *
             scale;
    }
  }
  int asc = static_cast<int>(std::ceil(ascent * scale));
  // descent is negative below the baseline, so it is negated to get a row count.
  int desc = static_cast<int>(std::ceil(-descent * scale));
  // The width is the rounded-up pen, the padding on both sides and 4 spare columns, since glyphs
  // start 2 columns in. For example, a pen of 100.3 with pad 8 gives 101 + 16 + 4 = 121.
  Mask m(static_cast<int>(std::ceil(pen)) + 2 * pad + 4, asc + desc + 2 * pad);
  int base = pad + asc;
  for (size_t i = 0; i < text.size(); ++i) {
    // Splits the pen into a whole pixel column and a fraction, and the fraction is rendered as a
    // subpixel shift.
    float whole = std::floor(pens[i]);
    int left, top;
    Mask g = RenderGlyph(face, static_cast<unsigned char>(text[i]), scale, scale, pens[i] - whole,
                         &left, &top);
    int ox = pad + 2 + static_cast<int>(whole) + left, oy = base + top;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        int mx = ox + x, my = oy + y;
        if (mx < 0 || my < 0 || mx >= m.width || my >= m.height) continue;
        // Overlapping glyphs add their coverage, clamped at 1.
        m.At(mx, my) = std::min(1.0f, m.At(mx, my) + g.At(x, y));
      }
    }
  }
  if (baseline) *baseline = base;
  return m;
}

}  // namespace assetgen
