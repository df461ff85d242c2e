// graphics_device.h: the graphics device (gxtkGraphics), the only code that draws, and the
// surfaces (gxtkSurface) that hold pictures in memory and as OpenGL textures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/zu_string.h"

// One picture, held as pixel data (premultiplied, rows top-down) and, lazily, as a texture
// of the current OpenGL context.
class gxtkSurface {
 public:
  gxtkSurface() = default;
  virtual ~gxtkSurface();
  gxtkSurface(const gxtkSurface&) = delete;
  gxtkSurface& operator=(const gxtkSurface&) = delete;

  unsigned char* data = nullptr;  // width x height x depth bytes, malloc'ed, owned
  int width = 0;
  int height = 0;
  int depth = 0;                   // bytes per pixel, 1..4
  int format = 0;                  // GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB or GL_RGBA
  int seq = -1;                    // glfwGraphicsSeq of the texture; -1 = none
  unsigned int texture = 0;
  // 1 / texture width, 1 / texture height. Set for the image's own size when pixels are
  // given, and to the allocated texture's size by the first bind in each context.
  float uscale = 0, vscale = 0;

  virtual int Discard();
  virtual int Width() { return width; }
  virtual int Height() { return height; }
  virtual bool Loaded() { return true; }
  virtual void OnUnsafeLoadComplete();
  // Takes ownership of malloc'ed bytes, sets size, depth and format, premultiplies.
  void SetData(unsigned char* bytes, int w, int h, int d);
  // Writes a rectangle of 0xAARRGGBB pixels (RGBA surfaces only), premultiplied.
  // The rectangle is clipped to the surface.
  void SetSubData(int x, int y, int w, int h, const uint32_t* pixels, int pitch);
  // Makes the texture current, creating and uploading it first when this OpenGL context has
  // none yet. Does nothing while no context exists (glfwGraphicsSeq 0).
  void Bind();

 private:
  void ReleaseTexture();
};

// Counts kept per frame by the device (reset by BeginRender), for tests, benchmarks and the
// statistics overlay.
struct GraphicsFrameStats {
  int drawCalls = 0;        // glDrawArrays / glDrawElements calls
  int flushedVertices = 0;  // vertices handed to OpenGL
  int batches = 0;          // flushes of a non-empty batch
};

class gxtkGraphics {
 public:
  // The size is read from the host (0 x 0 without one). Makes no OpenGL call, so the device
  // may be created before any context exists.
  gxtkGraphics();
  virtual ~gxtkGraphics() = default;
  gxtkGraphics(const gxtkGraphics&) = delete;
  gxtkGraphics& operator=(const gxtkGraphics&) = delete;

  // A vertex as OpenGL reads it: 20 bytes, interleaved.
  struct Vertex {
    float x, y, u, v;
    uint32_t color;  // bytes in memory: red, green, blue, alpha (premultiplied)
  };
  static_assert(sizeof(Vertex) == 20);
  static constexpr int kMaxVertices = 1024;

  virtual int Width() { return width; }
  virtual int Height() { return height; }
  virtual int BeginRender();
  virtual int EndRender();
  virtual int DiscardGraphics() { return 0; }
  virtual std::shared_ptr<gxtkSurface> LoadSurface(const String& path);
  virtual std::shared_ptr<gxtkSurface> CreateSurface(int w, int h);
  virtual bool LoadSurface__UNSAFE__(gxtkSurface* surface, const String& path);
  virtual int Cls(float r, float g, float b);
  virtual int SetAlpha(float a);
  virtual int SetColor(float r, float g, float b);
  virtual int SetBlend(int blend);
  virtual int SetScissor(int x, int y, int w, int h);
  virtual int SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
  virtual int DrawPoint(float x, float y);
  virtual int DrawRect(float x, float y, float w, float h);
  virtual int DrawLine(float x1, float y1, float x2, float y2);
  virtual int DrawOval(float x, float y, float w, float h);
  // xy: count floats (x, y pairs); xyuv: count floats (x, y, u, v quadruples).
  virtual int DrawPoly(const float* xy, int count);
  virtual int DrawPoly2(const float* xyuv, int count, gxtkSurface* surface, int srcx, int srcy);
  virtual int DrawSurface(gxtkSurface* surface, float x, float y);
  virtual int DrawSurface2(gxtkSurface* surface, float x, float y, int srcx, int srcy, int srcw,
                           int srch);
  // Pixels as 0xAARRGGBB, rows top-down.
  virtual int ReadPixels(uint32_t* pixels, int x, int y, int w, int h, int offset, int pitch);
  virtual int WritePixels2(gxtkSurface* surface, const uint32_t* pixels, int x, int y, int w,
                           int h, int offset, int pitch);

  // Room for count (1..kMaxVertices) vertices in the batch, flushing first when kind or
  // texture change or the batch is full. Null for a count outside that range.
  Vertex* Begin(int type, int count, gxtkSurface* surface);
  // Draws and empties the batch if it holds anything.
  void Flush();

  // Counts of the frame being rendered (since the last BeginRender).
  const GraphicsFrameStats& FrameStats() const { return stats; }
  // Counts of the previous whole frame, for an overlay drawn while the current one is built.
  const GraphicsFrameStats& LastFrameStats() const { return lastStats; }

  int width = 0;  // the device size: what a frame's coordinates span, in pixels
  int height = 0;
  int drawWidth = 0;  // the drawable those pixels cover (the same unless the host scales them)
  int drawHeight = 0;
  uint32_t color = 0;
  float r = 0, g = 0, b = 0;
  float alpha = 0;
  float ix = 1, iy = 0, jx = 0, jy = 1, tx = 0, ty = 0;
  bool transformed = false;
  Vertex vertices[kMaxVertices]{};
  uint16_t quadIndices[kMaxVertices / 4 * 6]{};
  int primType = 0;
  int primCount = 0;
  gxtkSurface* primSurface = nullptr;

 protected:
  // The OpenGL side of the device. A subclass may replace these to record what would be drawn
  // (tests without a window); batching, colour, matrix and clipping logic stay in the base.
  // Per-frame set-up: viewport, projection, client arrays pointing at vertices, blending.
  virtual void GlBeginFrame();
  // Draws the first count vertices as primitives of the given kind, textured when surface is
  // set.
  virtual void GlDrawBatch(int type, int count, gxtkSurface* surface);
  // Colours 0-255.
  virtual void GlClear(float red, float green, float blue);
  virtual void GlBlend(int blend);
  // y is in OpenGL's bottom-up window coordinates.
  virtual void GlScissor(bool enabled, int x, int y, int w, int h);
  // Fills buffer with w x h pixels as 0xAARRGGBB, rows bottom-up, as OpenGL delivers them.
  virtual void GlReadPixels(int x, int y, int w, int h, uint32_t* buffer);

  GraphicsFrameStats stats;
  GraphicsFrameStats lastStats;

 private:
  // Gives a surface drawn in a context that has no texture for it yet its texture (and so
  // its true scales) before its texture coordinates are computed.
  static void RefreshScales(gxtkSurface* surface);
  // Stores the position (x, y), through the current matrix, and the current colour in v.
  void PutVertex(Vertex& v, float x, float y) const {
    if (transformed) {
      v.x = x * ix + y * jx + tx;
      v.y = x * iy + y * jy + ty;
    } else {
      v.x = x;
      v.y = y;
    }
    v.color = color;
  }
  // One textured quad of the source rectangle (source pixels) at (x, y).
  void QueueSurfaceQuad(gxtkSurface* surface, float x, float y, int srcx, int srcy, int srcw,
                        int srch);
  std::vector<uint32_t> readBuffer;  // kept between ReadPixels calls to avoid reallocation
};

// A device that batches as the real one does but hands nothing to OpenGL: for running the
// whole game without a window (a headless replay, the fuzz front end). Pictures still load
// (their pixels and sizes), they are just never uploaded.
class gxtkNullGraphics : public gxtkGraphics {
 protected:
  void GlBeginFrame() override {}
  void GlDrawBatch(int, int, gxtkSurface*) override {}
  void GlClear(float, float, float) override {}
  void GlBlend(int) override {}
  void GlScissor(bool, int, int, int, int) override {}
  void GlReadPixels(int, int, int w, int h, uint32_t* buffer) override;
};
