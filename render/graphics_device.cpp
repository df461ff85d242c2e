// graphics_device.cpp: the batched OpenGL 1.x renderer (gxtkGraphics) and its surfaces.
#include "render/graphics_device.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "host/glfw_game.h"
#include "host/zu_game.h"

namespace {

// Float colour component (0-255 scaled by alpha) to a byte, truncating toward zero. Values
// outside the byte range are clamped rather than wrapped (NaN gives 0).
uint32_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint32_t>(v);
}

int HostWidth() { return ZuGame::_game ? ZuGame::_game->GetDeviceWidth() : 0; }
int HostHeight() { return ZuGame::_game ? ZuGame::_game->GetDeviceHeight() : 0; }

int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

int FormatForDepth(int depth) {
  switch (depth) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
  }
}

// Forgets errors left by earlier calls, so that the next glGetError speaks of the next call
// only. Bounded: without a context glGetError may keep reporting.
void DrainGlErrors() {
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// 2 pi in single precision, as the oval's angle step is computed.
constexpr float kTwoPi = 6.2831854820251465f;

}  // namespace

// --- Surfaces ---

gxtkSurface::~gxtkSurface() {
  ReleaseTexture();
  std::free(data);
}

void gxtkSurface::ReleaseTexture() {
  // A texture made under an earlier context went away with that context.
  if (seq > 0 && seq == glfwGraphicsSeq) {
    glDeleteTextures(1, &texture);
    texture = 0;
  }
  seq = -1;
}

int gxtkSurface::Discard() {
  ReleaseTexture();
  std::free(data);
  data = nullptr;
  return 0;
}

void gxtkSurface::OnUnsafeLoadComplete() { Bind(); }

void gxtkSurface::SetData(unsigned char* bytes, int w, int h, int d) {
  if (data != bytes) std::free(data);
  data = bytes;
  width = w;
  height = h;
  depth = d;
  format = FormatForDepth(d);
  // Scales as a texture of the image's own size would have them; the first bind in a context
  // sets the true ones. This keeps texture coordinates right for a surface that is drawn
  // before it was ever bound.
  uscale = w > 0 ? 1.0f / static_cast<float>(w) : 0.0f;
  vscale = h > 0 ? 1.0f / static_cast<float>(h) : 0.0f;
  if (!data) return;
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (d == 4) {
    for (size_t i = 0; i < pixels; ++i) {
      unsigned char* p = data + i * 4;
      const unsigned a = p[3];
      p[0] = static_cast<unsigned char>(p[0] * a / 255);
      p[1] = static_cast<unsigned char>(p[1] * a / 255);
      p[2] = static_cast<unsigned char>(p[2] * a / 255);
    }
  } else if (d == 2) {
    for (size_t i = 0; i < pixels; ++i) {
      unsigned char* p = data + i * 2;
      p[0] = static_cast<unsigned char>(p[0] * p[1] / 255);
    }
  }
}

void gxtkSurface::SetSubData(int x, int y, int w, int h, const uint32_t* pixels, int pitch) {
  if (format != GL_RGBA || !pixels) return;
  // Clip to the surface: a rectangle reaching outside it must not write outside data.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, width));
  const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, height));
  if (x1 <= x0 || y1 <= y0) return;
  if (!data) {
    // Parts never written stay transparent black.
    data = static_cast<unsigned char*>(
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), 4));
    if (!data) return;
  }
  for (int row = y0; row < y1; ++row) {
    const uint32_t* src = pixels + static_cast<ptrdiff_t>(row - y) * pitch + (x0 - x);
    unsigned char* dst = data + (static_cast<size_t>(row) * width + x0) * 4;
    for (int col = x0; col < x1; ++col, ++src, dst += 4) {
      const uint32_t p = *src;
      const uint32_t a = p >> 24;
      dst[0] = static_cast<unsigned char>(((p >> 16) & 255) * a / 255);
      dst[1] = static_cast<unsigned char>(((p >> 8) & 255) * a / 255);
      dst[2] = static_cast<unsigned char>((p & 255) * a / 255);
      dst[3] = static_cast<unsigned char>(a);
    }
  }
  if (glfwGraphicsSeq == 0 || seq != glfwGraphicsSeq) return;  // the next Bind uploads it all
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int cw = x1 - x0;
  if (cw == width) {
    // Whole rows are contiguous in data: one upload.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, width, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                    data + static_cast<size_t>(y0) * width * 4);
  } else {
    for (int row = y0; row < y1; ++row) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, x0, row, cw, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      data + (static_cast<size_t>(row) * width + x0) * 4);
    }
  }
}

void gxtkSurface::Bind() {
  if (glfwGraphicsSeq == 0) return;
  if (seq == glfwGraphicsSeq) {
    glBindTexture(GL_TEXTURE_2D, texture);
    return;
  }
  seq = glfwGraphicsSeq;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  DrainGlErrors();
  int texWidth = width, texHeight = height;
  glTexImage2D(GL_TEXTURE_2D, 0, format, texWidth, texHeight, 0, format, GL_UNSIGNED_BYTE,
               nullptr);
  if (glGetError() != GL_NO_ERROR) {
    // A driver without non-power-of-two textures: the image takes the top-left corner of
    // the next power-of-two size, and the scales keep sampling inside the image.
    texWidth = PowerOfTwoAtLeast(width);
    texHeight = PowerOfTwoAtLeast(height);
    glTexImage2D(GL_TEXTURE_2D, 0, format, texWidth, texHeight, 0, format, GL_UNSIGNED_BYTE,
                 nullptr);
  }
  uscale = texWidth > 0 ? 1.0f / static_cast<float>(texWidth) : 0.0f;
  vscale = texHeight > 0 ? 1.0f / static_cast<float>(texHeight) : 0.0f;
  if (data) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, data);
  }
}

// --- Device: state ---

gxtkGraphics::gxtkGraphics() {
  width = HostWidth();
  height = HostHeight();
  for (int q = 0; q < kMaxVertices / 4; ++q) {
    const auto v = static_cast<uint16_t>(q * 4);
    uint16_t* idx = quadIndices + q * 6;
    idx[0] = v;
    idx[1] = static_cast<uint16_t>(v + 1);
    idx[2] = static_cast<uint16_t>(v + 2);
    idx[3] = v;
    idx[4] = static_cast<uint16_t>(v + 2);
    idx[5] = static_cast<uint16_t>(v + 3);
  }
}

int gxtkGraphics::BeginRender() {
  width = HostWidth();
  height = HostHeight();
  drawWidth = width;
  drawHeight = height;
  if (ZuGame::_game) ZuGame::_game->GetDrawableSize(&drawWidth, &drawHeight);
  lastStats = stats;
  stats = GraphicsFrameStats{};
  GlBeginFrame();
  primCount = 0;
  return 1;
}

int gxtkGraphics::EndRender() {
  Flush();
  return 0;
}

std::shared_ptr<gxtkSurface> gxtkGraphics::LoadSurface(const String& path) {
  auto surface = std::make_shared<gxtkSurface>();
  if (!LoadSurface__UNSAFE__(surface.get(), path)) return nullptr;
  surface->Bind();
  return surface;
}

std::shared_ptr<gxtkSurface> gxtkGraphics::CreateSurface(int w, int h) {
  auto surface = std::make_shared<gxtkSurface>();
  surface->SetData(nullptr, std::max(w, 0), std::max(h, 0), 4);
  surface->Bind();
  return surface;
}

bool gxtkGraphics::LoadSurface__UNSAFE__(gxtkSurface* surface, const String& path) {
  if (!surface || !ZuGame::_game) return false;
  int w = 0, h = 0, d = 0;
  unsigned char* pixels = ZuGame::_game->LoadImageData(path, &w, &h, &d);
  if (!pixels) return false;
  if (w <= 0 || h <= 0 || d < 1 || d > 4) {
    std::free(pixels);
    return false;
  }
  surface->SetData(pixels, w, h, d);
  return true;
}

int gxtkGraphics::Cls(float red, float green, float blue) {
  // Whatever is pending lies inside the area the clear overwrites (scissor and blend changes
  // flush first), so it is dropped rather than drawn.
  primCount = 0;
  GlClear(red, green, blue);
  return 0;
}

int gxtkGraphics::SetAlpha(float a) {
  alpha = a;
  color = ToByte(255.0f * alpha) << 24 | ToByte(b * alpha) << 16 | ToByte(g * alpha) << 8 |
          ToByte(r * alpha);
  return 0;
}

int gxtkGraphics::SetColor(float red, float green, float blue) {
  r = red;
  g = green;
  b = blue;
  return SetAlpha(alpha);
}

int gxtkGraphics::SetBlend(int blend) {
  Flush();
  GlBlend(blend);
  return 0;
}

int gxtkGraphics::SetScissor(int x, int y, int w, int h) {
  Flush();
  if (x == 0 && y == 0 && w == Width() && h == Height()) {
    GlScissor(false, 0, 0, 0, 0);
  } else {
    GlScissor(true, x, Height() - y - h, w, h);
  }
  return 0;
}

int gxtkGraphics::SetMatrix(float mix, float miy, float mjx, float mjy, float mtx, float mty) {
  ix = mix;
  iy = miy;
  jx = mjx;
  jy = mjy;
  tx = mtx;
  ty = mty;
  transformed = !(ix == 1 && iy == 0 && jx == 0 && jy == 1 && tx == 0 && ty == 0);
  return 0;
}

// --- Device: primitives ---

gxtkGraphics::Vertex* gxtkGraphics::Begin(int type, int count, gxtkSurface* surface) {
  if (count < 1 || count > kMaxVertices) return nullptr;
  if (type == primType && surface == primSurface && primCount + count <= kMaxVertices) {
    Vertex* v = vertices + primCount;
    primCount += count;
    return v;
  }
  Flush();
  primType = type;
  primSurface = surface;
  primCount = count;
  return vertices;
}

void gxtkGraphics::Flush() {
  if (primCount <= 0) return;
  // Fans are drawn one call per primitive; every other kind in one call.
  stats.drawCalls += primType >= 5 ? primCount / primType : 1;
  stats.flushedVertices += primCount;
  stats.batches += 1;
  GlDrawBatch(primType, primCount, primSurface);
  primCount = 0;
}

void gxtkGraphics::RefreshScales(gxtkSurface* surface) {
  if (glfwGraphicsSeq != 0 && surface->seq != glfwGraphicsSeq) surface->Bind();
}

int gxtkGraphics::DrawPoint(float x, float y) {
  Vertex* v = Begin(1, 1, nullptr);
  float px = x, py = y;
  if (transformed) {
    px = x * ix + y * jx + tx;
    py = x * iy + y * jy + ty;
  }
  // The centre of the pixel, so that the point lands on exactly one pixel.
  v->x = px + 0.5f;
  v->y = py + 0.5f;
  v->color = color;
  return 0;
}

int gxtkGraphics::DrawLine(float x1, float y1, float x2, float y2) {
  Vertex* v = Begin(2, 2, nullptr);
  float ax = x1, ay = y1, bx = x2, by = y2;
  if (transformed) {
    ax = x1 * ix + y1 * jx + tx;
    ay = x1 * iy + y1 * jy + ty;
    bx = x2 * ix + y2 * jx + tx;
    by = x2 * iy + y2 * jy + ty;
  }
  v[0].x = ax + 0.5f;
  v[0].y = ay + 0.5f;
  v[0].color = color;
  v[1].x = bx + 0.5f;
  v[1].y = by + 0.5f;
  v[1].color = color;
  return 0;
}

int gxtkGraphics::DrawRect(float x, float y, float w, float h) {
  Vertex* v = Begin(4, 4, nullptr);
  const float xs[4] = {x, x + w, x + w, x};
  const float ys[4] = {y, y, y + h, y + h};
  for (int k = 0; k < 4; ++k) PutVertex(v[k], xs[k], ys[k]);
  return 0;
}

int gxtkGraphics::DrawOval(float x, float y, float w, float h) {
  const float xr = w * 0.5f, yr = h * 0.5f;
  const float cx = x + xr, cy = y + yr;
  float size;
  if (transformed) {
    size = std::sqrt((xr * ix) * (xr * ix) + (xr * iy) * (xr * iy)) +
           std::sqrt((yr * jx) * (yr * jx) + (yr * jy) * (yr * jy));
  } else {
    size = std::fabs(xr) + std::fabs(yr);
  }
  // Segment count from the on-screen size: 12 for small ovals, else a multiple of 4 up to a
  // whole batch. Compared as a float first so that huge or NaN sizes cannot overflow the
  // conversion.
  int segments;
  if (!(size < static_cast<float>(kMaxVertices + 1))) {
    segments = kMaxVertices;
  } else {
    const int n = static_cast<int>(size);
    segments = n <= 11 ? 12 : (n & ~3);
  }
  Vertex* v = Begin(segments, segments, nullptr);
  for (int i = 0; i < segments; ++i) {
    const float theta = static_cast<float>(i) * kTwoPi / static_cast<float>(segments);
    // Starts at the right end of the horizontal axis and runs through the top (y up).
    const float px = cx + std::cos(theta) * xr;
    const float py = cy - std::sin(theta) * yr;
    PutVertex(v[i], px, py);
  }
  return 0;
}

int gxtkGraphics::DrawPoly(const float* xy, int count) {
  const int n = count / 2;
  if (!xy || n < 1 || n > kMaxVertices) return 0;
  Vertex* v = Begin(n, n, nullptr);
  for (int k = 0; k < n; ++k) PutVertex(v[k], xy[2 * k], xy[2 * k + 1]);
  return 0;
}

int gxtkGraphics::DrawPoly2(const float* xyuv, int count, gxtkSurface* surface, int srcx,
                            int srcy) {
  const int n = count / 4;
  if (!xyuv || !surface || n < 1 || n > kMaxVertices) return 0;
  RefreshScales(surface);
  Vertex* v = Begin(n, n, surface);
  for (int k = 0; k < n; ++k) {
    const float* q = xyuv + 4 * k;
    PutVertex(v[k], q[0], q[1]);
    v[k].u = (q[2] + static_cast<float>(srcx)) * surface->uscale;
    v[k].v = (q[3] + static_cast<float>(srcy)) * surface->vscale;
  }
  return 0;
}

int gxtkGraphics::DrawSurface(gxtkSurface* surface, float x, float y) {
  if (surface) QueueSurfaceQuad(surface, x, y, 0, 0, surface->Width(), surface->Height());
  return 0;
}

int gxtkGraphics::DrawSurface2(gxtkSurface* surface, float x, float y, int srcx, int srcy,
                               int srcw, int srch) {
  if (surface) QueueSurfaceQuad(surface, x, y, srcx, srcy, srcw, srch);
  return 0;
}

void gxtkGraphics::QueueSurfaceQuad(gxtkSurface* surface, float x, float y, int srcx, int srcy,
                                    int srcw, int srch) {
  RefreshScales(surface);
  Vertex* v = Begin(4, 4, surface);
  const float w = static_cast<float>(srcw), h = static_cast<float>(srch);
  const float xs[4] = {x, x + w, x + w, x};
  const float ys[4] = {y, y, y + h, y + h};
  const float u0 = static_cast<float>(srcx) * surface->uscale;
  const float u1 = static_cast<float>(srcx + srcw) * surface->uscale;
  const float v0 = static_cast<float>(srcy) * surface->vscale;
  const float v1 = static_cast<float>(srcy + srch) * surface->vscale;
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  for (int k = 0; k < 4; ++k) {
    PutVertex(v[k], xs[k], ys[k]);
    v[k].u = us[k];
    v[k].v = vs[k];
  }
}

// --- Device: pixels ---

int gxtkGraphics::ReadPixels(uint32_t* pixels, int x, int y, int w, int h, int offset,
                             int pitch) {
  Flush();
  if (!pixels || w <= 0 || h <= 0) return 0;
  readBuffer.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  GlReadPixels(x, Height() - y - h, w, h, readBuffer.data());
  // OpenGL delivers the bottom row first; the caller gets rows top-down.
  for (int i = 0; i < h; ++i) {
    std::memcpy(pixels + offset + static_cast<ptrdiff_t>(i) * pitch,
                readBuffer.data() + static_cast<size_t>(h - 1 - i) * w,
                static_cast<size_t>(w) * sizeof(uint32_t));
  }
  return 0;
}

int gxtkGraphics::WritePixels2(gxtkSurface* surface, const uint32_t* pixels, int x, int y,
                               int w, int h, int offset, int pitch) {
  if (!surface || !pixels || surface->format != GL_RGBA) return 0;
  surface->SetSubData(x, y, w, h, pixels + offset, pitch);
  return 0;
}

// --- Device: OpenGL ---
// None of these touch OpenGL before the host has made a context (glfwGraphicsSeq 0): a device
// driven by a headless host keeps all its logic and simply draws nothing.

void gxtkGraphics::GlBeginFrame() {
  if (glfwGraphicsSeq == 0) return;
  // The device's pixels cover the whole drawable, scaled when the two differ.
  glViewport(0, 0, drawWidth, drawHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  const char* base = reinterpret_cast<const char*>(vertices);
  glVertexPointer(2, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, x));
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, u));
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), base + offsetof(Vertex, color));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
}

void gxtkGraphics::GlDrawBatch(int type, int count, gxtkSurface* surface) {
  if (glfwGraphicsSeq == 0) return;
  if (surface) {
    glEnable(GL_TEXTURE_2D);
    surface->Bind();
  }
  switch (type) {
    case 1: glDrawArrays(GL_POINTS, 0, count); break;
    case 2: glDrawArrays(GL_LINES, 0, count); break;
    case 3: glDrawArrays(GL_TRIANGLES, 0, count); break;
    case 4: glDrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, quadIndices); break;
    default:
      for (int first = 0; first < count; first += type) glDrawArrays(GL_TRIANGLE_FAN, first, type);
      break;
  }
  if (surface) glDisable(GL_TEXTURE_2D);
}

void gxtkGraphics::GlClear(float red, float green, float blue) {
  if (glfwGraphicsSeq == 0) return;
  glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void gxtkGraphics::GlBlend(int blend) {
  if (glfwGraphicsSeq == 0) return;
  if (blend == 1) {
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

void gxtkGraphics::GlScissor(bool enabled, int x, int y, int w, int h) {
  if (glfwGraphicsSeq == 0) return;
  if (!enabled) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  if ((drawWidth != width || drawHeight != height) && width > 0 && height > 0) {
    // Device pixels to drawable pixels, rounded outwards so that nothing drawn is cut.
    const double sx = static_cast<double>(drawWidth) / width;
    const double sy = static_cast<double>(drawHeight) / height;
    const int x0 = static_cast<int>(std::floor(x * sx)), y0 = static_cast<int>(std::floor(y * sy));
    const int x1 = static_cast<int>(std::ceil((x + w) * sx)), y1 = static_cast<int>(std::ceil((y + h) * sy));
    x = x0;
    y = y0;
    w = x1 - x0;
    h = y1 - y0;
  }
  glScissor(x, y, std::max(w, 0), std::max(h, 0));
}

void gxtkGraphics::GlReadPixels(int x, int y, int w, int h, uint32_t* buffer) {
  if (glfwGraphicsSeq == 0) {
    std::fill(buffer, buffer + static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    return;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, buffer);
}

void gxtkNullGraphics::GlReadPixels(int, int, int w, int h, uint32_t* buffer) {
  if (w > 0 && h > 0) std::fill(buffer, buffer + static_cast<size_t>(w) * h, 0u);
}
