// canvas.h: the generator's small raster library: float RGBA canvases, antialiased shapes
// given as signed distance functions, coverage masks with outlines and blur, sprite sheets.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen {

// A colour with straight (not premultiplied) alpha, all channels 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba Hex(unsigned rgb, float a = 1.0f) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
inline Rgba Gray(float v, float a = 1.0f) { return {v, v, v, a}; }
inline Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
inline Rgba Mix(Rgba x, Rgba y, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}
// Scales the colour channels (not alpha), clamped: below 1 darkens, above 1 lightens.
inline Rgba Shade(Rgba c, float k) {
  auto f = [k](float v) { return k <= 1 ? v * k : v + (1 - v) * (k - 1); };
  return {std::clamp(f(c.r), 0.0f, 1.0f), std::clamp(f(c.g), 0.0f, 1.0f),
          std::clamp(f(c.b), 0.0f, 1.0f), c.a};
}
// A colour from hue (degrees), saturation and value.
Rgba Hsv(float hue, float sat, float val, float a = 1.0f);

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float SmoothStep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
constexpr float kPi = 3.14159265358979f;
inline float Rad(float deg) { return deg * kPi / 180.0f; }

// Pixels are premultiplied floats internally; Save turns them into 8-bit straight RGBA.
class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h * 4, 0.0f) {}

  int width = 0;
  int height = 0;
  std::vector<float> px;

  float* At(int x, int y) { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
  const float* At(int x, int y) const { return &px[(static_cast<size_t>(y) * width + x) * 4]; }

  // Source-over blend of a straight colour with the given coverage.
  void Blend(int x, int y, Rgba c, float coverage) {
    float a = c.a * coverage;
    if (a <= 0) return;
    float* p = At(x, y);
    float k = 1 - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
  }
  // Places another canvas with its top-left corner at (x, y), blended over.
  void Draw(const Canvas& src, int x, int y, float alpha = 1.0f);
  // Copies another canvas (replacing pixels) with its top-left corner at (x, y).
  void Blit(const Canvas& src, int x, int y);
  // Multiplies alpha of every pixel (keeps premultiplication consistent).
  void Fade(float k);
  // 8-bit straight RGBA, fully transparent pixels written as zero so that they compress well.
  std::vector<unsigned char> ToRgba8() const;
};

// Fills every pixel whose centre lies inside sdf (negative distance), antialiased over
// `feather` pixels, painted by paint(x, y) -> Rgba. x, y are pixel-centre coordinates.
template <class Sdf, class Paint>
void Fill(Canvas& c, Sdf sdf, Paint paint, float feather = 1.0f, int x0 = 0, int y0 = 0,
          int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = c.width;
  if (y1 < 0) y1 = c.height;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, c.width);
  y1 = std::min(y1, c.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f;
      float cov = Clamp01(0.5f - sdf(fx, fy) / feather);
      if (cov > 0) c.Blend(x, y, paint(fx, fy), cov);
    }
  }
}
// Fill limited to the square of half-size r around (cx, cy): for small shapes on big canvases.
template <class Sdf, class Paint>
void FillNear(Canvas& c, float cx, float cy, float r, Sdf sdf, Paint paint, float feather = 1.0f) {
  Fill(c, sdf, paint, feather, static_cast<int>(cx - r - feather - 1),
       static_cast<int>(cy - r - feather - 1), static_cast<int>(cx + r + feather + 2),
       static_cast<int>(cy + r + feather + 2));
}
template <class Sdf>
void FillColor(Canvas& c, Sdf sdf, Rgba col, float feather = 1.0f) {
  Fill(c, sdf, [col](float, float) { return col; }, feather);
}

// --- Signed distance functions (negative inside, in pixels) ---
struct Circle {
  float cx, cy, r;
  float operator()(float x, float y) const { return std::hypot(x - cx, y - cy) - r; }
};
struct Ellipse {  // approximate distance, good enough for antialiasing
  float cx, cy, rx, ry;
  float operator()(float x, float y) const {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    float k = std::hypot(dx, dy);
    return (k - 1) * std::min(rx, ry);
  }
};
struct RoundRect {
  float cx, cy, hw, hh, r;
  float operator()(float x, float y) const {
    float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           r;
  }
};
struct Ring {
  float cx, cy, r, thick;
  float operator()(float x, float y) const {
    return std::fabs(std::hypot(x - cx, y - cy) - r) - thick * 0.5f;
  }
};
struct Capsule {  // a line segment with round ends
  float ax, ay, bx, by, r;
  float operator()(float x, float y) const {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
    return std::hypot(px - dx * t, py - dy * t) - r;
  }
};
// A closed polygon, any shape (even-odd rule).
struct Polygon {
  std::vector<float> pts;  // x, y pairs
  float operator()(float x, float y) const;
};
// A star with n points, first point at angle rot (degrees, 0 = up).
Polygon Star(float cx, float cy, int n, float rOuter, float rInner, float rot = 0);
// A regular polygon with n corners, first corner at angle rot (degrees, 0 = up).
Polygon Regular(float cx, float cy, int n, float r, float rot = 0);
// A triangle.
Polygon Tri(float ax, float ay, float bx, float by, float cx, float cy);
// An arrow pointing left, centred on (cx, cy), size s (total width).
Polygon ArrowLeft(float cx, float cy, float s);

template <class A, class B>
auto Union(A a, B b) {
  return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
template <class A, class B>
auto Subtract(A a, B b) {
  return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
template <class A, class B>
auto Intersect(A a, B b) {
  return [a, b](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
template <class A>
auto Offset(A a, float dx, float dy) {
  return [a, dx, dy](float x, float y) { return a(x - dx, y - dy); };
}
template <class A>
auto Grow(A a, float d) {
  return [a, d](float x, float y) { return a(x, y) - d; };
}
// Rotates a shape by deg degrees (clockwise on screen) about (cx, cy).
template <class A>
auto Rotated(A a, float cx, float cy, float deg) {
  float s = std::sin(Rad(-deg)), co = std::cos(Rad(-deg));
  return [a, cx, cy, s, co](float x, float y) {
    float dx = x - cx, dy = y - cy;
    return a(cx + dx * co - dy * s, cy + dx * s + dy * co);
  };
}

// --- Paints ---
// Linear gradient from c0 at (x0, y0) to c1 at (x1, y1).
inline auto Linear(float x0, float y0, float x1, float y1, Rgba c0, Rgba c1) {
  float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  return [=](float x, float y) { return Mix(c0, c1, ((x - x0) * dx + (y - y0) * dy) / len2); };
}
// Radial gradient from c0 at the centre to c1 at radius r.
inline auto Radial(float cx, float cy, float r, Rgba c0, Rgba c1) {
  return [=](float x, float y) { return Mix(c0, c1, std::hypot(x - cx, y - cy) / r); };
}

// --- Coverage masks ---
class Mask {
 public:
  Mask() = default;
  Mask(int w, int h) : width(w), height(h), v(static_cast<size_t>(w) * h, 0.0f) {}
  int width = 0;
  int height = 0;
  std::vector<float> v;
  float& At(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
  float At(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
  // Coverage grown by r pixels (an outline of radius r around the shape), antialiased.
  Mask Dilated(float r) const;
  // Box blur of the given radius, three passes (close to a gaussian).
  Mask Blurred(int radius) const;
  // Bounding box of pixels with coverage above the threshold; false when empty.
  bool Bounds(int* x0, int* y0, int* x1, int* y1, float threshold = 0.02f) const;
};

// Paints a mask onto the canvas with its top-left corner at (ox, oy).
template <class Paint>
void FillMask(Canvas& c, const Mask& m, int ox, int oy, Paint paint, float alpha = 1.0f) {
  for (int y = 0; y < m.height; ++y) {
    int cy = y + oy;
    if (cy < 0 || cy >= c.height) continue;
    for (int x = 0; x < m.width; ++x) {
      int cx = x + ox;
      if (cx < 0 || cx >= c.width) continue;
      float cov = m.At(x, y) * alpha;
      if (cov > 0) c.Blend(cx, cy, paint(cx + 0.5f, cy + 0.5f), cov);
    }
  }
}
inline void FillMaskColor(Canvas& c, const Mask& m, int ox, int oy, Rgba col) {
  FillMask(c, m, ox, oy, [col](float, float) { return col; });
}

// --- Sprite sheets ---
// A grid of frames, cut in reading order: frame i is at column i % columns, row i / columns.
class Sheet {
 public:
  Sheet(int frameW, int frameH, int frames, int columns);
  int frameW, frameH, frames, columns;
  Canvas canvas;
  void Put(int frame, const Canvas& picture);
};

// Writes an RGBA PNG; false on failure.
bool SavePng(const std::string& path, const Canvas& c);

// A deterministic generator for decoration (never seeded from the clock).
class Lcg {
 public:
  explicit Lcg(unsigned seed) : state(seed) {}
  unsigned Next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
  // Uniform in [0, 1).
  float Unit() { return (Next() >> 8) / 16777216.0f; }
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  unsigned state;
};

}  // namespace assetgen
