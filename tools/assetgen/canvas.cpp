// canvas.cpp: canvases, polygons, masks (outline by distance transform, blur), sheets, PNG.
#include "canvas.h"

#include <stb_image_write.h>

#include <cmath>
#include <limits>

namespace assetgen {

// Standard HSV to RGB. The chroma c = val * sat goes to the largest channel, and h picks one of
// six 60-degree sectors. x is the middle channel, and m lifts all three so the largest equals val.
// Example: hue 120, sat 1, val 1 gives h = 2, c = 1, x = 1 * (1 - |0 - 1|) = 0, so case 2 yields
// (0, 1, 0). The fmod and the wrap map 360 to 0 and -30 to 330, so h stays in [0, 6).
Rgba Hsv(float hue, float sat, float val, float a) {
  hue = std::fmod(hue, 360.0f);
  if (hue < 0) hue += 360.0f;
  float c = val * sat;
  float h = hue / 60.0f;
  float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  float m = val - c;
  return {r + m, g + m, b + m, a};
}

// Source pixels are premultiplied, so their colour is scaled by alpha alone and never again by
// s[3]. The result stays premultiplied. Example: s[3] = 0.5 and alpha = 0.5 give a = 0.25, so the
// destination keeps 0.75 of itself. Pixels falling outside this canvas are skipped, so negative or
// oversized offsets are allowed.
void Canvas::Draw(const Canvas& src, int x, int y, float alpha) {
  for (int sy = 0; sy < src.height; ++sy) {
    int dy = y + sy;
    if (dy < 0 || dy >= height) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      int dx = x + sx;
      if (dx < 0 || dx >= width) continue;
      const float* s = src.At(sx, sy);
      float a = s[3] * alpha;
      if (a <= 0) continue;
      float* d = At(dx, dy);
      float k = 1 - a;
      d[0] = s[0] * alpha + d[0] * k;
      d[1] = s[1] * alpha + d[1] * k;
      d[2] = s[2] * alpha + d[2] * k;
      d[3] = a + d[3] * k;
    }
  }
}

// Unlike Draw, transparent source pixels also overwrite the destination, and only the clipping is
// shared.
void Canvas::Blit(const Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy) {
    int dy = y + sy;
    if (dy < 0 || dy >= height) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      int dx = x + sx;
      if (dx < 0 || dx >= width) continue;
      std::copy_n(src.At(sx, sy), 4, At(dx, dy));
    }
  }
}

// Scaling all four channels fades colour together with alpha, which is what premultiplied storage
// needs.
void Canvas::Fade(float k) {
  for (float& v : px) v *= k;
}

std::vector<unsigned char> Canvas::ToRgba8() const {
  std::vector<unsigned char> out(static_cast<size_t>(width) * height * 4, 0);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const float* p = &px[i * 4];
    float a = Clamp01(p[3]);
    int a8 = static_cast<int>(std::lround(a * 255));
    if (a8 == 0) continue;  // stays all zero
    for (int k = 0; k < 3; ++k) {
      // Dividing by the clamped alpha undoes premultiplication. The outer clamp catches colour
      // that exceeds its alpha after blending or rounding.
      out[i * 4 + k] = static_cast<unsigned char>(std::lround(Clamp01(p[k] / a) * 255));
    }
    out[i * 4 + 3] = static_cast<unsigned char>(a8);
  }
  return out;
}

// --- Polygons ---

float Polygon::operator()(float x, float y) const {
  // Unsigned distance is the nearest point on any edge segment, projected as in Capsule. The sign
  // comes from an even-odd count of edges crossed by a ray running right from (x, y). j starts at
  // the last vertex, so the edge from the last point back to the first closes the shape.
  size_t n = pts.size() / 2;
  float best = std::numeric_limits<float>::max();
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float ax = pts[2 * j], ay = pts[2 * j + 1], bx = pts[2 * i], by = pts[2 * i + 1];
    float dx = bx - ax, dy = by - ay, px = x - ax, py = y - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
    best = std::min(best, std::hypot(px - dx * t, py - dy * t));
    // Only edges straddling y are counted, which guarantees dy != 0 in the division. Example: for
    // the square (0,0) (10,0) (10,10) (0,10) and the point (5,5), only the edge at x = 10 lies to
    // the right, so there is one crossing and the result is -5.
    if ((ay > y) != (by > y) && x < ax + (y - ay) * dx / dy) inside = !inside;
  }
  return inside ? -best : best;
}

// There are 2n vertices, 180/n degrees apart, alternating between the outer and inner radius.
// Angles run clockwise from up on screen, because y subtracts cos. Example: n = 5 puts outer
// points at 0, 72, 144 and so on, with inner points at 36, 108 and so on.
Polygon Star(float cx, float cy, int n, float rOuter, float rInner, float rot) {
  Polygon p;
  for (int i = 0; i < 2 * n; ++i) {
    float r = (i % 2 == 0) ? rOuter : rInner;
    float a = Rad(rot + 180.0f * i / n);
    p.pts.push_back(cx + std::sin(a) * r);
    p.pts.push_back(cy - std::cos(a) * r);
  }
  return p;
}

// Same angle convention as Star, with n corners 360/n degrees apart.
Polygon Regular(float cx, float cy, int n, float r, float rot) {
  Polygon p;
  for (int i = 0; i < n; ++i) {
    float a = Rad(rot + 360.0f * i / n);
    p.pts.push_back(cx + std::sin(a) * r);
    p.pts.push_back(cy - std::cos(a) * r);
  }
  return p;
}

Polygon Tri(float ax, float ay, float bx, float by, float cx, float cy) {
  return Polygon{{ax, ay, bx, by, cx, cy}};
}

// Seven vertices: a tip at the left, a head reaching back to cx with half-height h, and a shaft of
// half-height 0.45 * h out to cx + h. Example: s = 20 puts the tip at cx - 10 and the head corners
// at cy ± 10, with the shaft spanning cy ± 4.5.
Polygon ArrowLeft(float cx, float cy, float s) {
  float h = s * 0.5f;
  return Polygon{{cx - h, cy, cx, cy - h, cx, cy - h * 0.45f, cx + h, cy - h * 0.45f, cx + h,
                  cy + h * 0.45f, cx, cy + h * 0.45f, cx, cy + h}};
}

// --- Masks ---

namespace {
// Squared Euclidean distance transform of one line (Felzenszwalb and Huttenlocher). Empty
// pixels hold a large finite value, so the arithmetic never meets infinity.
void Edt1d(const std::vector<double>& f, std::vector<double>& d, int n, std::vector<int>& v,
           std::vector<double>& z) {
  // Builds the lower envelope of the parabolas (q - i)^2 + f[i]. v holds the centres of the
  // parabolas kept, z[k] and z[k + 1] bound the range where v[k] is lowest, and meet returns where
  // two parabolas cross. n must be at least 1, and z needs n + 1 entries.
  const double inf = std::numeric_limits<double>::infinity();
  int k = 0;
  v[0] = 0;
  z[0] = -inf;
  z[1] = inf;
  auto meet = [&f](int q, int p) {
    return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
  };
  for (int q = 1; q < n; ++q) {
    double s = meet(q, v[k]);
    // A new parabola that is lower from z[k] onward hides v[k] entirely, so v[k] is dropped.
    while (s <= z[k]) {
      --k;
      s = meet(q, v[k]);
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = inf;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    double dq = q - v[k];
    d[q] = dq * dq + f[v[k]];
  }
}
}  // namespace

// An exact Euclidean transform, separable: each column first, then each row of those results,
// leaving squared pixel distances in dist. The scratch buffers are sized for the longer side and
// shared by both passes.
Mask Mask::Dilated(float r) const {
  // Distance from every pixel to the nearest pixel that is at least half covered.
  const double far = 1e10;
  int n = std::max(width, height);
  std::vector<double> dist(v.size());
  for (size_t i = 0; i < v.size(); ++i) dist[i] = v[i] >= 0.5f ? 0 : far;
  std::vector<double> f(n), d(n), z(n + 1);
  std::vector<int> vv(n);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) f[y] = dist[static_cast<size_t>(y) * width + x];
    Edt1d(f, d, height, vv, z);
    for (int y = 0; y < height; ++y) dist[static_cast<size_t>(y) * width + x] = d[y];
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) f[x] = dist[static_cast<size_t>(y) * width + x];
    Edt1d(f, d, width, vv, z);
    for (int x = 0; x < width; ++x) dist[static_cast<size_t>(y) * width + x] = d[x];
  }
  Mask out(width, height);
  for (size_t i = 0; i < v.size(); ++i) {
    // Coverage falls from 1 to 0 between distance r - 0.5 and r + 0.5. Example: r = 1.5 gives 1 at
    // distance 1, 0.5 at distance 1.5 and 0 at distance 2. The max keeps the shape's own
    // antialiased edge.
    float grown = Clamp01(r + 0.5f - static_cast<float>(std::sqrt(dist[i])));
    out.v[i] = std::max(v[i], grown);
  }
  return out;
}

// One box-blur pass along a line of n values, in place: each value becomes the mean of the
// 2 * radius + 1 values around it, with zeros beyond the ends.
static void BoxBlurLine(std::vector<float>& line, std::vector<float>& out, int n, int radius) {
  // Keeps a running sum: it starts with the window [-radius, radius] and then drops the leaving
  // value and adds the entering one. Results go to out, so line is read unchanged. Example: radius
  // 1 and {3, 0, 0} give {1, 1, 0}, so ends fade towards zero.
  const float norm = 1.0f / (2 * radius + 1);
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? line[i] : 0;
  for (int i = 0; i < n; ++i) {
    out[i] = sum * norm;
    const int leaving = i - radius, entering = i + radius + 1;
    if (leaving >= 0) sum -= line[leaving];
    if (entering < n) sum += line[entering];
  }
}

// Three passes of a horizontal then a vertical box blur. A radius of 0 or less returns an
// unchanged copy.
Mask Mask::Blurred(int radius) const {
  Mask a = *this;
  if (radius <= 0) return a;
  std::vector<float> line(std::max(width, height));
  std::vector<float> out(line.size());
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) line[x] = a.At(x, y);
      BoxBlurLine(line, out, width, radius);
      for (int x = 0; x < width; ++x) a.At(x, y) = out[x];
    }
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) line[y] = a.At(x, y);
      BoxBlurLine(line, out, height, radius);
      for (int y = 0; y < height; ++y) a.At(x, y) = out[y];
    }
  }
  return a;
}

// Bounds are inclusive and the test is strictly above threshold. x1 remains -1 only when no pixel
// passed, and that is what the return value checks.
bool Mask::Bounds(int* x0, int* y0, int* x1, int* y1, float threshold) const {
  *x0 = width, *y0 = height, *x1 = -1, *y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (At(x, y) > threshold) {
        *x0 = std::min(*x0, x), *x1 = std::max(*x1, x);
        *y0 = std::min(*y0, y), *y1 = std::max(*y1, y);
      }
    }
  }
  return *x1 >= 0;
}

// --- Sheets and files ---

Sheet::Sheet(int fw, int fh, int count, int cols)
    : frameW(fw),
      frameH(fh),
      frames(count),
      columns(cols),
      canvas(fw * cols, fh * ((count + cols - 1) / cols)) {}

void Sheet::Put(int frame, const Canvas& picture) {
  // Blit replaces the cell's pixels, so putting a frame twice keeps only the last picture.
  canvas.Blit(picture, (frame % columns) * frameW, (frame / columns) * frameH);
}

bool SavePng(const std::string& path, const Canvas& c) {
  std::vector<unsigned char> bytes = c.ToRgba8();
  // The row stride is width * 4 bytes, matching ToRgba8. stbi_write_png returns 0 on failure.
  return stbi_write_png(path.c_str(), c.width, c.height, 4, bytes.data(), c.width * 4) != 0;
}

}  // namespace assetgen
