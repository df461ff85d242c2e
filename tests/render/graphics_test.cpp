// graphics_test.cpp: renderer, surface, image and graphics-context logic without a window,
// through a device that records what it would hand to OpenGL.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless_game.h"
#include "host/media_data.h"
#include "host/runtime.h"
#include "render/graphics.h"

namespace {

// The host the device reads its size from (640 x 480).
ZuHeadlessGame gHost;

// One flushed draw call as RecordingGraphics captured it. The type is the number of vertices per
// primitive: 1 for points, 2 for lines, 4 for quads, n for an n-vertex polygon. The vertices are
// copied because the device refills its array from index 0 after each flush.
struct Batch {
  int type;
  int count;
  gxtkSurface* surface;
  std::vector<gxtkGraphics::Vertex> vertices;
};

// Records batches and OpenGL state changes instead of drawing; reads pixels from a fake
// framebuffer stored bottom-up as OpenGL keeps it.
class RecordingGraphics : public gxtkGraphics {
 public:
  std::vector<Batch> batches;
  // A text log of flushes and OpenGL state changes in call order, so tests can check that pending
  // vertices are drawn before a blend, scissor or clear takes effect.
  std::vector<std::string> ops;
  // Width times height pixels, indexed with the device width; row 0 is the bottom row of the
  // window.
  std::vector<uint32_t> framebuffer;
  // These count which draw path the graphics context chose: whole surface, or source rectangle.
  int surfaceCalls = 0;
  int surface2Calls = 0;

  // The call is counted and then passed to the base, so batching behaves exactly as in the real
  // device.
  int DrawSurface(gxtkSurface* s, float x, float y) override {
    ++surfaceCalls;
    return gxtkGraphics::DrawSurface(s, x, y);
  }
  int DrawSurface2(gxtkSurface* s, float x, float y, int sx, int sy, int sw, int sh) override {
    ++surface2Calls;
    return gxtkGraphics::DrawSurface2(s, x, y, sx, sy, sw, sh);
  }

 protected:
  void GlBeginFrame() override { ops.push_back("begin"); }
  // Copies the count vertices out of the base's array at flush time; by the next call that array
  // holds the following batch.
  void GlDrawBatch(int type, int count, gxtkSurface* surface) override {
    batches.push_back({type, count, surface, {vertices, vertices + count}});
    ops.push_back("draw");
  }
  void GlClear(float, float, float) override { ops.push_back("clear"); }
  void GlBlend(int blend) override { ops.push_back("blend " + std::to_string(blend)); }
  // The y received here is already flipped to OpenGL's bottom-up origin. For example,
  // SetScissor(10, 20, 100, 50) on a 480-high device arrives as 480 - 20 - 50 = 410.
  void GlScissor(bool enabled, int x, int y, int w, int h) override {
    ops.push_back(enabled ? "scissor " + std::to_string(x) + " " + std::to_string(y) + " " +
                                std::to_string(w) + " " + std::to_string(h)
                          : std::string("scissor off"));
  }
  // x and y are bottom-up coordinates. Rows are copied in the order the base asks for them; the
  // base turns them top-down.
  void GlReadPixels(int x, int y, int w, int h, uint32_t* buffer) override {
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        buffer[row * w + col] = framebuffer[static_cast<size_t>((y + row) * width + x + col)];
      }
    }
  }
};

// A surface of w x h pixels of the given depth, every pixel set to the given bytes.
std::shared_ptr<gxtkSurface> MakeSurface(int w, int h, int depth,
                                         std::vector<unsigned char> pixel = {}) {
  // calloc zero-fills, so a surface made without a pixel value is transparent black. Every pixel
  // gets the same depth bytes before SetData sees them.
  auto s = std::make_shared<gxtkSurface>();
  auto* bytes = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(w * h * depth), 1));
  if (!pixel.empty()) {
    for (int i = 0; i < w * h; ++i) std::memcpy(bytes + i * depth, pixel.data(), depth);
  }
  s->SetData(bytes, w, h, depth);
  return s;
}

// Splits a packed colour low byte first; in dev.color that is red, green, blue, alpha. For
// example, 0xFF0000FF gives {255, 0, 0, 255}.
std::vector<unsigned char> Bytes(uint32_t color) {
  return {static_cast<unsigned char>(color), static_cast<unsigned char>(color >> 8),
          static_cast<unsigned char>(color >> 16), static_cast<unsigned char>(color >> 24)};
}

class DeviceTest : public ::testing::Test {
 protected:
  // Some tests change the host size, so it is reset before BeginRender reads it. The ops
  // BeginRender logs are then dropped, and colour and alpha go back to opaque white so every test
  // starts from the same vertex colour.
  void SetUp() override {
    gHost.SetDeviceSize(640, 480);
    dev.BeginRender();
    dev.ops.clear();
    dev.SetColor(255, 255, 255);
    dev.SetAlpha(1);
  }
  RecordingGraphics dev;
};

// --- Device ---

TEST(PackColour, PremultipliesByAlphaAndClamps) {
  // Each channel is multiplied by alpha and truncated. For example, 255 × 0.5 = 127.5 gives 127,
  // 128 × 0.5 gives 64, and alpha 0.5 × 255 gives 127. Alpha above 1 and channels outside 0..255
  // clamp.
  struct Case {
    float r, g, b, a;
    std::vector<unsigned char> bytes;  // red, green, blue, alpha in memory
  };
  const Case cases[] = {
      {255, 128, 0, 0.5f, {127, 64, 0, 127}},
      {255, 255, 255, 1, {255, 255, 255, 255}},
      {10, 20, 30, 0, {0, 0, 0, 0}},
      {300, -5, 99.9f, 1, {255, 0, 99, 255}},  // out of range clamps instead of wrapping
      {255, 255, 255, 2, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    RecordingGraphics dev;
    dev.SetColor(c.r, c.g, c.b);
    dev.SetAlpha(c.a);
    EXPECT_EQ(Bytes(dev.color), c.bytes) << c.r << "," << c.g << "," << c.b << " a=" << c.a;
  }
}

// A device created after the host size changes starts with the new size, and BeginRender picks up
// later changes.
TEST_F(DeviceTest, SizeComesFromHostAtConstructionAndEachFrame) {
  gHost.SetDeviceSize(800, 600);
  RecordingGraphics fresh;
  EXPECT_EQ(fresh.Width(), 800);
  EXPECT_EQ(fresh.Height(), 600);
  gHost.SetDeviceSize(320, 200);
  fresh.BeginRender();
  EXPECT_EQ(fresh.Width(), 320);
  EXPECT_EQ(fresh.Height(), 200);
}

// A batch holds 1024 vertices, which is 256 quads. Adding the 257th rectangle flushes the full
// batch first. EndRender flushes the other 44 rectangles: 176 vertices, 2 draw calls and 1200
// vertices in all. BeginRender then zeroes the counters and keeps the finished frame's stats as
// LastFrameStats.
TEST_F(DeviceTest, QuadsFlushWhenTheBatchIsFullAndAtEndRender) {
  for (int i = 0; i < 300; ++i) dev.DrawRect(static_cast<float>(i), 0, 1, 1);
  ASSERT_EQ(dev.batches.size(), 1u);
  EXPECT_EQ(dev.batches[0].count, 1024);
  dev.EndRender();
  ASSERT_EQ(dev.batches.size(), 2u);
  EXPECT_EQ(dev.batches[1].type, 4);
  EXPECT_EQ(dev.batches[1].count, 176);
  EXPECT_EQ(dev.batches[1].vertices[0].x, 256.0f);  // the 257th rectangle opens the new batch
  EXPECT_EQ(dev.FrameStats().drawCalls, 2);
  EXPECT_EQ(dev.FrameStats().flushedVertices, 1200);
  dev.BeginRender();
  EXPECT_EQ(dev.FrameStats().drawCalls, 0);
  EXPECT_EQ(dev.FrameStats().flushedVertices, 0);
  EXPECT_EQ(dev.LastFrameStats().drawCalls, 2);
}

// Expected batches: the two plain rectangles stay together at 8 vertices despite the colour and
// matrix change. The first s1 quad flushes them. The two s1 quads share 8 vertices, s2 gets 4, and
// then come a line of 2 and a point of 1.
TEST_F(DeviceTest, KindAndTextureChangesSplitBatchesColourAndMatrixDoNot) {
  auto s1 = MakeSurface(8, 8, 4);
  auto s2 = MakeSurface(8, 8, 4);
  dev.DrawRect(0, 0, 1, 1);
  dev.SetColor(255, 0, 0);
  dev.SetMatrix(2, 0, 0, 2, 5, 5);
  dev.DrawRect(0, 0, 1, 1);
  dev.DrawSurface(s1.get(), 0, 0);  // same kind, other texture: flushes the plain quads
  dev.DrawSurface(s1.get(), 9, 0);
  dev.DrawSurface(s2.get(), 0, 0);
  dev.DrawLine(0, 0, 1, 1);
  dev.DrawPoint(0, 0);
  dev.EndRender();
  struct Expect {
    int type, count;
    gxtkSurface* surface;
  };
  const Expect expect[] = {{4, 8, nullptr}, {4, 8, s1.get()}, {4, 4, s2.get()},
                           {2, 2, nullptr}, {1, 1, nullptr}};
  ASSERT_EQ(dev.batches.size(), std::size(expect));
  for (size_t i = 0; i < std::size(expect); ++i) {
    EXPECT_EQ(dev.batches[i].type, expect[i].type) << i;
    EXPECT_EQ(dev.batches[i].count, expect[i].count) << i;
    EXPECT_EQ(dev.batches[i].surface, expect[i].surface) << i;
  }
  // Colour and position are baked into each vertex as it is added.
  EXPECT_EQ(dev.batches[0].vertices[0].color, 0xFFFFFFFFu);
  // Red at full alpha packs as 0xFF0000FF. Under the matrix (2, 0, 0, 2, 5, 5), corner 0 is 2·0+5
  // = 5 and corner 2, the bottom-right, is 2·1+5 = 7.
  EXPECT_EQ(dev.batches[0].vertices[4].color, 0xFF0000FFu);
  EXPECT_EQ(dev.batches[0].vertices[4].x, 5.0f);
  EXPECT_EQ(dev.batches[0].vertices[6].x, 7.0f);
}

// Expected log: each SetBlend flushes pending vertices first, even when it repeats the current
// mode. The scissor y is flipped to 410. Cls discards the fourth rectangle, with no "draw" before
// "clear", so EndRender has nothing left to flush.
TEST_F(DeviceTest, BlendAndScissorFlushFirstClsDropsPending) {
  dev.DrawRect(0, 0, 1, 1);
  dev.SetBlend(1);
  dev.DrawRect(0, 0, 1, 1);
  dev.SetScissor(10, 20, 100, 50);
  dev.DrawRect(0, 0, 1, 1);
  dev.SetBlend(1);
  dev.DrawRect(0, 0, 1, 1);
  dev.Cls(0, 0, 0);
  dev.EndRender();
  const std::vector<std::string> expect = {"draw", "blend 1", "draw", "scissor 10 410 100 50",
                                           "draw", "blend 1", "clear"};
  EXPECT_EQ(dev.ops, expect);
  // Empty batches flush nothing.
  dev.ops.clear();
  // Only the state change is logged; EndRender issues no draw call for an empty batch.
  dev.SetBlend(0);
  dev.EndRender();
  EXPECT_EQ(dev.ops, std::vector<std::string>{"blend 0"});
}

// Only a rectangle equal to the whole 640×480 drawable disables the test. One row less stays
// enabled, with y = 480 - 0 - 479 = 1.
TEST_F(DeviceTest, ScissorCoveringTheWholeDrawableTurnsTheTestOff) {
  dev.SetScissor(0, 0, 640, 480);
  dev.SetScissor(0, 0, 640, 479);
  dev.SetScissor(10, 20, 100, 50);
  const std::vector<std::string> expect = {"scissor off", "scissor 0 1 640 479",
                                           "scissor 10 410 100 50"};
  EXPECT_EQ(dev.ops, expect);
}

// With 2n+1 floats the odd last float is dropped, so n vertices remain. Each polygon becomes one
// batch whose type equals its vertex count, up to the 1024 that fill a batch.
TEST_F(DeviceTest, PolygonVertexCountChoosesTheKind) {
  for (int n : {1, 2, 3, 4, 5, 17, 1024}) {
    RecordingGraphics d;
    std::vector<float> xy(static_cast<size_t>(2 * n + 1), 1.0f);  // an odd float is ignored
    d.DrawPoly(xy.data(), static_cast<int>(xy.size()));
    d.EndRender();
    ASSERT_EQ(d.batches.size(), 1u) << n;
    EXPECT_EQ(d.batches[0].type, n);
    EXPECT_EQ(d.batches[0].count, n);
    EXPECT_EQ(d.FrameStats().drawCalls, 1);
  }
  // Out of range polygons draw nothing and leave the pending batch as it was.
  dev.DrawRect(0, 0, 1, 1);
  // 1025 vertices exceed a batch, one float makes no vertex, and a null array with zero floats is
  // empty. All three leave the rectangle's pending type 4 and count 4 untouched and flush nothing.
  std::vector<float> tooMany(2 * 1025, 0.0f);
  dev.DrawPoly(tooMany.data(), static_cast<int>(tooMany.size()));
  dev.DrawPoly(tooMany.data(), 1);
  dev.DrawPoly(nullptr, 0);
  EXPECT_EQ(dev.primType, 4);
  EXPECT_EQ(dev.primCount, 4);
  EXPECT_TRUE(dev.batches.empty());
}

// In these cases the count follows the average of the on-screen width and height, taken as
// absolute values and scaled by the matrix, rounded down to a multiple of 4. It never drops below
// 12 and is capped at one full batch of 1024. For example, 100×60 gives 80, 10×10 at scale 2 gives
// 20, and 47×47 gives 44.
TEST_F(DeviceTest, OvalSegmentsFollowTheOnScreenSize) {
  struct Case {
    float w, h;
    float scale;
    int segments;
  };
  const Case cases[] = {{10, 10, 1, 12},    {100, 60, 1, 80}, {5000, 5000, 1, 1024},
                        {10, 10, 2, 20},    {-30, 26, 1, 28}, {2, 2, 1, 12},
                        {47, 47, 1, 44}};
  for (const Case& c : cases) {
    RecordingGraphics d;
    d.SetMatrix(c.scale, 0, 0, c.scale, 0, 0);
    d.DrawOval(0, 0, c.w, c.h);
    EXPECT_EQ(d.primType, c.segments) << c.w << "x" << c.h << " scale " << c.scale;
    EXPECT_EQ(d.primCount, c.segments);
  }
  // Fan geometry: starts at the right end of the horizontal axis, a quarter later at the top.
  dev.DrawOval(10, 20, 100, 60);
  // The oval at (10, 20) of size 100×60 has centre (60, 50) and radii 50 and 30, and uses 80
  // segments. Vertex 0 is (110, 50), vertex 20 is the top (60, 20), and vertex 40 is the left end
  // (10, 50).
  const gxtkGraphics::Vertex* v = dev.vertices;
  EXPECT_FLOAT_EQ(v[0].x, 110);
  EXPECT_FLOAT_EQ(v[0].y, 50);
  EXPECT_NEAR(v[20].x, 60, 1e-4);
  EXPECT_NEAR(v[20].y, 20, 1e-4);
  EXPECT_NEAR(v[40].x, 10, 1e-4);
  // Ovals of one size share a batch, one fan draw call each; a whole-batch oval stands alone.
  dev.DrawOval(0, 0, 100, 60);
  // Three 80-segment ovals fill 240 vertices of one batch, each a fan draw call of its own. The
  // 1024-vertex oval no longer fits, so it flushes them and stands alone: 4 draw calls in all.
  dev.DrawOval(0, 0, 100, 60);
  dev.DrawOval(0, 0, 5000, 5000);
  dev.EndRender();
  ASSERT_EQ(dev.batches.size(), 2u);
  EXPECT_EQ(dev.batches[0].count, 240);
  EXPECT_EQ(dev.batches[1].count, 1024);
  EXPECT_EQ(dev.FrameStats().drawCalls, 4);
}

// The matrix maps x to 2x+10 and y to 3y+20, so rectangle (1, 1, 2, 3) spans x 12..16 and y
// 23..32. Points and lines get +0.5 after the transform. An identity matrix clears the transformed
// flag.
TEST_F(DeviceTest, VerticesAreTransformedAndPointsAndLinesHitPixelCentres) {
  dev.SetMatrix(2, 0, 0, 3, 10, 20);
  dev.DrawRect(1, 1, 2, 3);
  const float rect[4][2] = {{12, 23}, {16, 23}, {16, 32}, {12, 32}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(dev.vertices[k].x, rect[k][0]) << k;
    EXPECT_EQ(dev.vertices[k].y, rect[k][1]) << k;
  }
  dev.DrawLine(0, 0, 1, 1);
  EXPECT_EQ(dev.vertices[0].x, 10.5f);
  EXPECT_EQ(dev.vertices[1].x, 12.5f);
  EXPECT_EQ(dev.vertices[1].y, 23.5f);
  dev.SetMatrix(1, 0, 0, 1, 0, 0);
  EXPECT_FALSE(dev.transformed);
  dev.DrawPoint(4, 5);
  EXPECT_EQ(dev.vertices[0].x, 4.5f);
  EXPECT_EQ(dev.vertices[0].y, 5.5f);
}

// A surface's u and v scales are 1/width and 1/height. Source rectangle (10, 20, 30, 10) on 100×50
// gives u 0.1..0.4 and v 0.4..0.6 for a 30×10 quad at (5, 6).
TEST_F(DeviceTest, TexturedQuadsAndPolygonsUseSourcePixelsTimesScales) {
  auto s = MakeSurface(100, 50, 4);
  EXPECT_FLOAT_EQ(s->uscale, 1.0f / 100);
  EXPECT_FLOAT_EQ(s->vscale, 1.0f / 50);
  dev.DrawSurface2(s.get(), 5, 6, 10, 20, 30, 10);
  const float expect[4][4] = {
      {5, 6, 0.1f, 0.4f}, {35, 6, 0.4f, 0.4f}, {35, 16, 0.4f, 0.6f}, {5, 16, 0.1f, 0.6f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(dev.vertices[k].x, expect[k][0]) << k;
    EXPECT_FLOAT_EQ(dev.vertices[k].y, expect[k][1]) << k;
    EXPECT_FLOAT_EQ(dev.vertices[k].u, expect[k][2]) << k;
    EXPECT_FLOAT_EQ(dev.vertices[k].v, expect[k][3]) << k;
  }
  dev.DrawSurface(s.get(), 0, 0);
  // Vertex 6 is the bottom-right corner of the second, whole-surface quad, so u and v reach 1.
  EXPECT_FLOAT_EQ(dev.vertices[6].u, 1.0f);
  EXPECT_FLOAT_EQ(dev.vertices[6].v, 1.0f);
  const float xyuv[12] = {0, 0, 0, 0, 10, 0, 10, 0, 10, 10, 10, 5};
  // The triangle flushes the quads because its kind differs, and so starts at vertex 0. Its uv are
  // offset by (20, 10) before scaling. Vertex 0: u = 20/100 = 0.2. Vertex 2: u = 30/100 = 0.3 and
  // v = 15/50 = 0.3.
  dev.DrawPoly2(xyuv, 12, s.get(), 20, 10);
  EXPECT_EQ(dev.primType, 3);
  EXPECT_FLOAT_EQ(dev.vertices[0].u, 0.2f);
  EXPECT_FLOAT_EQ(dev.vertices[2].u, 0.3f);
  EXPECT_FLOAT_EQ(dev.vertices[2].v, 0.3f);
  // Without a surface nothing is queued.
  dev.DrawSurface(nullptr, 0, 0);
  dev.DrawPoly2(xyuv, 12, nullptr, 0, 0);
  // The count is still the triangle's 3.
  EXPECT_EQ(dev.primCount, 3);
}

// Each fake pixel encodes its window row, 479 - y, above bit 12 and its column below. A read can
// therefore be checked for flip, offset and pitch.
TEST_F(DeviceTest, ReadPixelsDeliversRowsTopDownAtOffsetAndPitch) {
  dev.framebuffer.resize(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Stored bottom-up: buffer row y is window row 479 - y.
      dev.framebuffer[static_cast<size_t>(y * 640 + x)] =
          0xFF000000u | static_cast<uint32_t>((479 - y) << 12 | x);
    }
  }
  dev.DrawRect(0, 0, 1, 1);
  std::vector<uint32_t> out(16, 0xDEADBEEF);
  // The arguments are destination, x 3, y 4, width 2, height 3, offset 1, pitch 5. Window row 4+r,
  // column 3+c lands at out[1 + 5r + c]. Elements before the offset and in the pitch gap keep
  // their old value.
  dev.ReadPixels(out.data(), 3, 4, 2, 3, 1, 5);
  EXPECT_EQ(dev.batches.size(), 1u);  // pending drawing lands before the read
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 2; ++col) {
      EXPECT_EQ(out[static_cast<size_t>(1 + row * 5 + col)],
                0xFF000000u | static_cast<uint32_t>((4 + row) << 12 | (3 + col)))
          << row << "," << col;
    }
  }
  EXPECT_EQ(out[0], 0xDEADBEEFu);
  EXPECT_EQ(out[3], 0xDEADBEEFu);
}

// --- Surfaces ---

TEST(Surface, SetDataSetsFormatAndPremultiplies) {
  // Only depths 2 and 4 carry alpha and get premultiplied, truncating. For example, 200·128/255
  // gives 100, 100 gives 50 and 50 gives 25, and alpha 0 zeroes the pixel. The format follows the
  // depth.
  struct Case {
    int depth;
    std::vector<unsigned char> in, out;
    int format;
  };
  const Case cases[] = {
      {1, {200}, {200}, GL_LUMINANCE},
      {2, {200, 128}, {100, 128}, GL_LUMINANCE_ALPHA},
      {3, {200, 100, 50}, {200, 100, 50}, GL_RGB},
      {4, {200, 100, 50, 128}, {100, 50, 25, 128}, GL_RGBA},
      {4, {255, 255, 255, 0}, {0, 0, 0, 0}, GL_RGBA},
  };
  for (const Case& c : cases) {
    auto s = MakeSurface(3, 2, c.depth, c.in);
    EXPECT_EQ(s->format, c.format) << c.depth;
    // Reads the last of the six pixels of the 3×2 surface.
    const std::vector<unsigned char> last(s->data + 5 * c.depth, s->data + 6 * c.depth);
    EXPECT_EQ(last, c.out) << c.depth;
  }
}

// A created surface is RGBA with no pixels until its first SetSubData, which allocates them
// zero-filled. The source pitch of 12 is wider than the 10-pixel block, so each row skips 2 source
// pixels.
TEST(Surface, SubDataIsPremultipliedClippedAndOnlyForRgba) {
  RecordingGraphics dev;
  auto s = dev.CreateSurface(64, 64);
  EXPECT_EQ(s->format, GL_RGBA);
  EXPECT_EQ(s->data, nullptr);
  std::vector<uint32_t> block(10 * 12, 0x80C86432u);  // alpha 128, red 200, green 100, blue 50
  s->SetSubData(5, 5, 10, 10, block.data(), 12);
  ASSERT_NE(s->data, nullptr);
  auto px = [&](int x, int y) {
    const unsigned char* p = s->data + (y * 64 + x) * 4;
    return std::vector<unsigned char>(p, p + 4);
  };
  EXPECT_EQ(px(5, 5), (std::vector<unsigned char>{100, 50, 25, 128}));
  EXPECT_EQ(px(14, 14), (std::vector<unsigned char>{100, 50, 25, 128}));
  EXPECT_EQ(px(15, 14), (std::vector<unsigned char>{0, 0, 0, 0}));  // zero-filled
  EXPECT_EQ(px(4, 5), (std::vector<unsigned char>{0, 0, 0, 0}));
  // A rectangle reaching past the edges writes only its inside part, from the right source
  // pixels.
  std::vector<uint32_t> ramp(20 * 20);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0xFF000000u | static_cast<uint32_t>(i);
  // The rectangle at (-3, 60) of size 20×20 is clipped to columns 0..16 and rows 60..63.
  // Destination (0, 60) takes source element 3, whose low byte lands in blue.
  dev.WritePixels2(s.get(), ramp.data(), -3, 60, 20, 20, 0, 20);
  EXPECT_EQ(px(0, 60), (std::vector<unsigned char>{0, 0, 3, 255}));
  EXPECT_EQ(px(1, 63), (std::vector<unsigned char>{0, 0, 64, 255}));  // element 3*20+4
  // Nothing is written, and nothing is read beyond the surface.
  dev.WritePixels2(s.get(), ramp.data(), 100, 100, 5, 5, 0, 5);        // wholly outside
  // Other formats are left alone.
  auto grey = MakeSurface(4, 4, 1, {7});
  // The one-byte grey surface keeps its value because sub-data writes only touch RGBA.
  dev.WritePixels2(grey.get(), block.data(), 0, 0, 2, 2, 0, 2);
  EXPECT_EQ(grey->data[0], 7);
}

// Discard releases the pixels and resets seq to -1, but the size stays readable.
TEST(Surface, DiscardFreesPixelsAndKeepsSize) {
  auto s = MakeSurface(4, 2, 4);
  s->Discard();
  EXPECT_EQ(s->data, nullptr);
  EXPECT_EQ(s->seq, -1);
  EXPECT_EQ(s->Width(), 4);
  EXPECT_EQ(s->Height(), 2);
}

// --- Image files ---

class ImageFiles : public ::testing::Test {
 protected:
  // Pictures are made with ImageMagick's convert in a per-process temporary directory. An alpha of
  // 0.50196 is 128/255, so decoded alpha comes out as 128.
  static void SetUpTestSuite() {
    dir = std::filesystem::temp_directory_path() /
          ("gorbulin_render_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data");
    const std::string red = "'xc:rgba(200,100,50,0.50196)'";
    // data/vexo_font.png is the default font the context loads from the app directory: 960 pixels
    // wide, 96 frames of 10.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"grey.png", "-size 3x2 'xc:gray(200)' -define png:color-type=0"},
        {"greyalpha.png", "-size 3x2 'xc:graya(200,0.50196)' -define png:color-type=4"},
        {"rgb.png", "-size 3x2 'xc:rgb(200,100,50)' -define png:color-type=2"},
        {"rgba.png", "-size 3x2 " + red + " -define png:color-type=6"},
        {"palette.png", "-size 3x2 'xc:rgb(200,100,50)' -define png:color-type=3"},
        {"deep.png",
         "-size 3x2 'xc:rgb(200,100,50)' -define png:bit-depth=16 -define png:color-type=2"},
        {"interlaced.png", "-size 3x2 " + red + " -interlace PNG -define png:color-type=6"},
        {"data/vexo_font.png", "-size 960x12 xc:white -define png:color-type=6"},
    };
    for (const auto& [name, args] : files) {
      const std::string cmd = "convert " + args + " '" + (dir / name).string() + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    FILE* f = std::fopen((dir / "corrupt.png").c_str(), "wb");
    // A valid PNG signature followed by text that is no chunk.
    std::fputs("\x89PNG\r\n\x1a\nthis is not a picture", f);
    std::fclose(f);
    // A real header cut short.
    std::filesystem::copy_file(dir / "rgba.png", dir / "short.png");
    // 40 bytes keep the signature and the complete 33-byte IHDR but cut off everything after it.
    std::filesystem::resize_file(dir / "short.png", 40);
    // Other formats stb_image would decode, saved under a ".png" name.
    const std::string jpeg = "convert -size 3x2 'xc:rgb(200,100,50)' 'jpg:" + (dir / "photo.png").string() + "'";
    // A JPEG under a .png name.
    ASSERT_EQ(std::system(jpeg.c_str()), 0);
    // A 21-byte TGA header whose run-length data would expand to 34840 x 2586 pixels.
    WriteBytes("tga.png", {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x18, 0x88, 0x1A, 0x0A, 24, 0,
                           0xFF, 0, 0});
    // PNG headers (no pixel data) asking for more than the loader accepts.
    WriteBytes("huge.png", PngHeader(100000, 100000));
    // Real pictures one pixel either side of the width limit.
    for (const char* size : {"8192x1", "8193x1"}) {
      const std::string cmd = std::string("convert -size ") + size + " xc:red '" +
                              (dir / (std::string(size) + ".png")).string() + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    WriteBytes("many.png", PngHeader(8000, 4001));  // 32,008,000 pixels
  }
  // The PNG signature and an IHDR chunk (8 bits per channel, RGBA) with its checksum.
  static std::vector<unsigned char> PngHeader(uint32_t width, uint32_t height) {
    // After the signature comes the chunk length, 13, as a big-endian 32-bit value.
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    std::vector<unsigned char> chunk = {'I', 'H', 'D', 'R'};
    // Width and height are written big-endian, most significant byte first.
    for (uint32_t v : {width, height}) {
      for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<unsigned char>(v >> shift));
    }
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace 0.
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    // Computes PNG's CRC-32 over the chunk type and data: reflected polynomial, register starting
    // at all ones, inverted at the end. Without a valid CRC a decoder could reject the file for
    // that reason instead of its size.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : chunk) {
      crc ^= byte;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc = ~crc;
    png.insert(png.end(), chunk.begin(), chunk.end());
    // The CRC follows the chunk big-endian. No image data follows, so only a header check can
    // refuse these files.
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<unsigned char>(crc >> shift));
    return png;
  }
  static void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir); }
  // The app directory points at the generated files, so the default font resolves to dir/data.
  // Each test gets a fresh recording device because loading needs one.
  void SetUp() override {
    gHost.appDirectory = FromBytes(dir.string());
    graphics::SetGraphicsDevice(std::make_shared<RecordingGraphics>());
  }
  void TearDown() override {
    gHost.appDirectory.clear();
    graphics::SetGraphicsDevice(nullptr);
  }
  static String Path(const std::string& name) { return FromBytes((dir / name).string()); }
  static inline std::filesystem::path dir;
};

// Each picture keeps its own channel count. Palette and 16-bit files come out as 8-bit RGB,
// interlacing decodes the same, and alpha pictures arrive premultiplied.
TEST_F(ImageFiles, LoadWithTheirOwnDepthFormatAndPremultipliedPixels) {
  struct Case {
    const char* file;
    int depth;
    int format;
    std::vector<unsigned char> pixel;
  };
  const Case cases[] = {
      {"grey.png", 1, GL_LUMINANCE, {200}},
      {"greyalpha.png", 2, GL_LUMINANCE_ALPHA, {100, 128}},
      {"rgb.png", 3, GL_RGB, {200, 100, 50}},
      {"rgba.png", 4, GL_RGBA, {100, 50, 25, 128}},
      {"palette.png", 3, GL_RGB, {200, 100, 50}},
      {"deep.png", 3, GL_RGB, {200, 100, 50}},
      {"interlaced.png", 4, GL_RGBA, {100, 50, 25, 128}},
  };
  for (const Case& c : cases) {
    auto image = graphics::LoadImage(Path(c.file), 1, 0);
    ASSERT_NE(image, nullptr) << c.file;
    const gxtkSurface& s = *image->surface;
    EXPECT_EQ(s.width, 3) << c.file;
    EXPECT_EQ(s.height, 2) << c.file;
    EXPECT_EQ(s.depth, c.depth) << c.file;
    EXPECT_EQ(s.format, c.format) << c.file;
    const std::vector<unsigned char> last(s.data + 5 * s.depth, s.data + 6 * s.depth);
    EXPECT_EQ(last, c.pixel) << c.file;
  }
}

// Both loaders return null for a missing, corrupt or truncated file.
TEST_F(ImageFiles, MissingOrCorruptFilesGiveNull) {
  for (const char* name : {"missing.png", "corrupt.png", "short.png"}) {
    EXPECT_EQ(graphics::LoadImage(Path(name), 1, 0), nullptr) << name;
    EXPECT_EQ(graphics::LoadImage2(Path(name), 1, 1, 1, 0), nullptr) << name;
  }
  // Without a graphics device even a good file gives null.
  graphics::SetGraphicsDevice(nullptr);
  EXPECT_EQ(graphics::LoadImage(Path("rgb.png"), 1, 0), nullptr);
}

// Files that are not PNG pictures, or that ask for more pixels than the loader takes, are
// refused before any pixel is decoded and leave their slot empty, like a missing file.
TEST_F(ImageFiles, OtherFormatsAndOversizedPicturesAreRefused) {
  // The 8192-wide picture loads, so the refusals below come from the limit and format checks.
  ASSERT_NE(graphics::LoadImage(Path("8192x1.png"), 1, 0), nullptr);
  for (const char* name : {"photo.png", "tga.png", "huge.png", "8193x1.png", "many.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(graphics::LoadImage(Path(name), 1, 0), nullptr);
    FILE* file = std::fopen((dir / name).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    int w = 0, h = 0, depth = 0;
    // The decoder itself refuses, not only LoadImage.
    EXPECT_EQ(DecodeImageFile(file, &w, &h, &depth), nullptr);
    std::fclose(file);
  }
  // The same bytes under their own format are what stb_image would have decoded.
  int w = 0, h = 0, channels = 0;
  // stb_image accepts the JPEG bytes, so the refusal is the loader's choice and not a decode
  // failure.
  unsigned char* jpeg = stbi_load((dir / "photo.png").c_str(), &w, &h, &channels, 0);
  EXPECT_NE(jpeg, nullptr);
  stbi_image_free(jpeg);
}

// Each side must be 1..8192 and the area at most 32,000,000. 8000×4000 is exactly 32,000,000 and
// passes; 8192×8192 fails on area although both sides pass.
TEST(ImageLimits, SidesUpTo8192AndUpTo32MillionPixels) {
  const struct {
    int width, height;
    bool accepted;
  } cases[] = {{1, 1, true},         {8192, 1, true},     {1, 8192, true},   {8193, 1, false},
               {1, 8193, false},     {8000, 4000, true},  {8000, 4001, false}, {8192, 8192, false},
               {0, 10, false},       {10, 0, false},      {-1, 10, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ImageSizeAccepted(c.width, c.height), c.accepted) << c.width << " x " << c.height;
  }
}

// Every picture the game ships decodes exactly as stb_image decodes it on its own.
TEST(ImageLimits, ShippedPicturesLoadPixelForPixel) {
  // The variable must name the build directory holding the shipped data folder; the test fails
  // without it.
  const char* build = std::getenv("GORBULIN_BINARY_DIR");
  ASSERT_NE(build, nullptr);
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(build) + "/data")) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().string());
    ++count;
    int w = 0, h = 0, channels = 0;
    // With 0 requested channels stb_image keeps the file's own channel count, which the decoder's
    // depth must match.
    unsigned char* expected = stbi_load(entry.path().c_str(), &w, &h, &channels, 0);
    ASSERT_NE(expected, nullptr);
    FILE* file = std::fopen(entry.path().c_str(), "rb");
    int width = 0, height = 0, depth = 0;
    unsigned char* pixels = DecodeImageFile(file, &width, &height, &depth);
    std::fclose(file);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_EQ(depth, channels);
    EXPECT_EQ(std::memcmp(pixels, expected, static_cast<size_t>(w) * h * channels), 0);
    std::free(pixels);
    stbi_image_free(expected);
  }
  // A floor of 10 pictures so that an empty or wrong directory cannot pass with no checks.
  EXPECT_GE(count, 10);
}

// Clearing the cached default font makes SetFont(nullptr, …) load it from the data folder. The
// built-in font ignores the requested 65. Its 96 frames are 10 wide, cut to 8 with padding, and
// frame 5 starts at 10·5+1 = 51.
TEST_F(ImageFiles, DefaultFontComesFromTheDataFolder) {
  GraphicsContext& c = *graphics::context;
  c.defaultFont = nullptr;
  graphics::SetFont(nullptr, 65);
  ASSERT_NE(c.font, nullptr);
  EXPECT_EQ(c.font, c.defaultFont);
  EXPECT_EQ(c.firstChar, 32);  // the built-in font always starts at the space
  EXPECT_EQ(c.font->Frames(), 96);
  EXPECT_EQ(c.font->width, 8);
  EXPECT_EQ(c.font->frames[5].x, 51);
  // A font of the game's own keeps its first character.
  auto own = graphics::LoadImage(Path("rgb.png"), 3, 0);
  graphics::SetFont(own, 48);
  EXPECT_EQ(c.font, own);
  EXPECT_EQ(c.firstChar, 48);
  // Without the font file there is no font.
  c.defaultFont = nullptr;
  gHost.appDirectory = S("/nonexistent");
  graphics::SetFont(nullptr, 65);
  EXPECT_EQ(c.font, nullptr);
  EXPECT_EQ(c.firstChar, 32);
}

// --- Images ---

TEST(ImageFrames, InitCutsFramesSideBySideAndAppliesPadding) {
  // 960/96 gives 10-pixel frames. XPadding drops one column at each side: width 8, frame i at x =
  // 10i+1.
  Image font;
  font.Init(MakeSurface(960, 12, 4), 96, Image::XPadding);
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 12);
  for (int i : {0, 1, 95}) EXPECT_EQ(font.frames[static_cast<size_t>(i)].x, 10 * i + 1) << i;
  EXPECT_EQ(font.flags, Image::XPadding);

  struct Case {
    int flags;
    bool fullFrame;
    int width, height;
  };
  // Padding takes 2 pixels off its axis and withdraws FullFrame. FullFrame is set for a single
  // unpadded frame. MidHandle never stays in the flags; it sets the handle instead, as
  // ImagesAreDrawnAboutTheirHandle shows.
  const Case cases[] = {{0, true, 64, 64},
                        {Image::XPadding, false, 62, 64},
                        {Image::YPadding, false, 64, 62},
                        {Image::MidHandle, true, 64, 64},
                        {Image::FullFrame, true, 64, 64}};
  for (const Case& c : cases) {
    Image img;
    img.Init(MakeSurface(64, 64, 4), 1, c.flags);
    EXPECT_EQ((img.flags & Image::FullFrame) != 0, c.fullFrame) << c.flags;
    EXPECT_EQ(img.flags & Image::MidHandle, 0) << c.flags;
    EXPECT_EQ(img.width, c.width) << c.flags;
    EXPECT_EQ(img.height, c.height) << c.flags;
  }
  // No frame count would divide by zero; the image gets one frame.
  Image none;
  // A frame count of 0 becomes one frame covering the surface.
  none.Init(MakeSurface(8, 4, 4), 0, 0);
  EXPECT_EQ(none.Frames(), 1);
  EXPECT_EQ(none.width, 8);
  // A caller cannot claim a full frame for a strip of frames.
  Image strip;
  strip.Init(MakeSurface(64, 16, 4), 4, Image::FullFrame);
  EXPECT_EQ(strip.flags & Image::FullFrame, 0);
}

// Frames run left to right and wrap to the next row within the source width. Four 32×32 frames in
// 64 pixels give two rows.
TEST(ImageFrames, Init2CutsAGridInReadingOrder) {
  Image img;
  img.Init2(MakeSurface(64, 64, 4), 0, 0, 32, 32, 4, 0, nullptr, 0, 0, 64, 64);
  const int expect[4][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};
  ASSERT_EQ(img.Frames(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(img.frames[static_cast<size_t>(i)].x, expect[i][0]) << i;
    EXPECT_EQ(img.frames[static_cast<size_t>(i)].y, expect[i][1]) << i;
  }
  // Cut from a source rectangle, frames are offset by its corner.
  Image sub;
  // The 20×20 source rectangle at (8, 4) holds two 10-pixel frames per row. Frame 1 is at x = 18;
  // frame 2 wraps to (8, 14).
  sub.Init2(MakeSurface(64, 64, 4), 0, 0, 10, 10, 3, 0, nullptr, 8, 4, 20, 20);
  EXPECT_EQ(sub.frames[1].x, 18);
  EXPECT_EQ(sub.frames[2].x, 8);
  EXPECT_EQ(sub.frames[2].y, 14);
}

// Runtime errors print on standard output; the death tests route it to stderr to match.
void RouteStdoutToStderr() { dup2(2, 1); }

// Five 32×32 frames need a third row outside the 64×64 surface, and a 65-wide frame is wider than
// it. A second Init on the same image is also fatal. Each exits with code 255 after printing its
// runtime error.
TEST(ImageFramesDeathTest, ProgrammingErrorsAreFatal) {
  EXPECT_EXIT(
      {
        RouteStdoutToStderr();
        Image img;
        img.Init2(MakeSurface(64, 64, 4), 0, 0, 32, 32, 5, 0, nullptr, 0, 0, 64, 64);
      },
      ::testing::ExitedWithCode(255), "Kestle Runtime Error : Image frame outside surface");
  EXPECT_EXIT(
      {
        RouteStdoutToStderr();
        Image img;
        img.Init2(MakeSurface(64, 64, 4), 0, 0, 65, 8, 1, 0, nullptr, 0, 0, 64, 64);
      },
      ::testing::ExitedWithCode(255), "Image frame outside surface");
  EXPECT_EXIT(
      {
        RouteStdoutToStderr();
        Image img;
        img.Init(MakeSurface(8, 8, 4), 1, 0);
        img.Init(MakeSurface(8, 8, 4), 1, 0);
      },
      ::testing::ExitedWithCode(255), "Kestle Runtime Error : Image already initialized");
}

// --- Graphics context ---

class GraphicsModule : public ::testing::Test {
 protected:
  // The context draws through dev. Both device and context begin a frame, and the ops they log are
  // dropped so tests see only their own.
  void SetUp() override {
    gHost.SetDeviceSize(640, 480);
    dev = std::make_shared<RecordingGraphics>();
    graphics::SetGraphicsDevice(dev);
    dev->BeginRender();
    graphics::BeginRender();
    dev->ops.clear();
  }
  void TearDown() override {
    graphics::EndRender();
    graphics::SetGraphicsDevice(nullptr);
  }
  // The first vertex of the pending batch, after the context has drawn a zero-size rectangle
  // at (x, y).
  std::pair<float, float> Map(float x, float y) {
    graphics::DrawRect(x, y, 0, 0);
    const auto& v = dev->vertices[dev->primCount - 4];
    return {v.x, v.y};
  }
  std::shared_ptr<RecordingGraphics> dev;
};

// Colour, alpha, blend, the matrix and a pushed stack level are all changed first. The context's
// BeginRender must restore identity, an empty stack, opaque white, blend 0 and a full-size
// scissor, logging only the blend and scissor changes.
TEST_F(GraphicsModule, BeginRenderStartsEveryFrameFromTheSameState) {
  graphics::SetColor(1, 2, 3);
  graphics::SetAlpha(0.25f);
  graphics::SetBlend(1);
  graphics::Translate(5, 5);
  graphics::DrawRect(0, 0, 1, 1);
  graphics::PushMatrix();
  dev->BeginRender();
  dev->ops.clear();
  graphics::BeginRender();
  const GraphicsContext& c = *graphics::context;
  EXPECT_EQ(graphics::GetMatrix(), (std::vector<float>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(c.matrixSp, 0);
  EXPECT_EQ(c.colorR, 255);
  EXPECT_EQ(c.alpha, 1);
  EXPECT_EQ(c.blend, 0);
  EXPECT_EQ(dev->color, 0xFFFFFFFFu);
  EXPECT_EQ(dev->ops, (std::vector<std::string>{"blend 0", "scissor off"}));
  EXPECT_TRUE(dev->batches.empty());
  EXPECT_EQ(c.scissorW, 640);
  // The device still holds the old translation until the next draw validates the matrix.
  EXPECT_EQ(dev->tx, 5);
  EXPECT_EQ(Map(1, 1), (std::pair<float, float>{1, 1}));
  EXPECT_EQ(dev->tx, 0);
}

// The new transform applies to points first: (1, 1) is scaled to (2, 2), then translated to (12,
// 2).
TEST_F(GraphicsModule, TransformsComposeNewFirstThenCurrent) {
  graphics::Translate(10, 0);
  graphics::Scale(2, 2);
  EXPECT_EQ(Map(1, 1), (std::pair<float, float>{12, 2}));
  EXPECT_TRUE(graphics::context->tformed);
  graphics::SetMatrix(1, 0, 0, 1, 0, 0);
  graphics::Rotate(90);
  const std::vector<float> m = graphics::GetMatrix();
  const float expect[6] = {0, -1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[static_cast<size_t>(i)], expect[i], 1e-6) << i;
  // Rotation in double, rounded to float.
  EXPECT_EQ(m[0], static_cast<float>(std::cos(static_cast<double>(90 * graphics::D2R))));
  // The matrix is copied out, and both composing it onto identity and setting it directly
  // reproduce it exactly.
  float copy[6];
  graphics::GetMatrix2(copy);
  graphics::SetMatrix(1, 0, 0, 1, 0, 0);
  graphics::Transform2(copy);
  EXPECT_EQ(graphics::GetMatrix(), m);
  graphics::SetMatrix2(copy);
  EXPECT_EQ(graphics::GetMatrix(), m);
}

// Each level saves 6 floats, so 33 pushes put the stack pointer at 198. The storage has grown to
// 384 floats. Pops restore the saved copies bit for bit, with no accumulated rounding.
TEST_F(GraphicsModule, MatrixStackGrowsAndRestoresExactly) {
  GraphicsContext& c = *graphics::context;
  graphics::SetMatrix(1.5f, 0.25f, -0.75f, 2, 3, 4);
  const std::vector<float> first = graphics::GetMatrix();
  for (int i = 0; i < 33; ++i) {
    graphics::PushMatrix();
    graphics::Rotate(7);
    graphics::Translate(1, 2);
  }
  EXPECT_EQ(c.matrixStack.size(), 384u);
  EXPECT_EQ(c.matrixSp, 198);
  for (int i = 0; i < 33; ++i) graphics::PopMatrix();
  EXPECT_EQ(graphics::GetMatrix(), first);
  // An unmatched pop leaves the matrix alone.
  graphics::PopMatrix();
  EXPECT_EQ(c.matrixSp, 0);
  EXPECT_EQ(graphics::GetMatrix(), first);
}

// MidHandle puts the handle at half the size. A whole-frame image goes through DrawSurface with
// its corner at (100-10, 100-5).
TEST_F(GraphicsModule, ImagesAreDrawnAboutTheirHandle) {
  Image img;
  img.Init(MakeSurface(20, 10, 4), 1, Image::MidHandle);
  EXPECT_EQ(img.handleX, 10);
  EXPECT_EQ(img.handleY, 5);
  graphics::DrawImage(img, 100, 100, 0);
  EXPECT_EQ(dev->surfaceCalls, 1);
  EXPECT_EQ(dev->vertices[0].x, 90);
  EXPECT_EQ(dev->vertices[0].y, 95);
  EXPECT_EQ(dev->vertices[2].x, 110);
  EXPECT_EQ(dev->vertices[2].y, 105);

  // Rotated by 90 degrees and doubled about the handle, which lands on (100, 100).
  graphics::DrawImage2(img, 100, 100, 90, 2, 2, 0);
  // Corners of the image rotated by 90° and doubled about its handle. Afterwards the context's
  // matrix and stack are back where they were.
  const float expect[4][2] = {{90, 120}, {90, 80}, {110, 80}, {110, 120}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(dev->vertices[4 + k].x, expect[k][0], 1e-4) << k;
    EXPECT_NEAR(dev->vertices[4 + k].y, expect[k][1], 1e-4) << k;
  }
  EXPECT_EQ(graphics::GetMatrix(), (std::vector<float>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(graphics::context->matrixSp, 0);

  // A cut frame goes through the source-rectangle path.
  Image strip;
  // Four 16-pixel frames. Frame 2 with handle (1, 2) is drawn from (9, 8) to 25 on x, with u 32/64
  // = 0.5 to 48/64 = 0.75.
  strip.Init(MakeSurface(64, 16, 4), 4, 0);
  strip.SetHandle(1, 2);
  graphics::DrawImage(strip, 10, 10, 2);
  EXPECT_EQ(dev->surface2Calls, 1);
  ASSERT_EQ(dev->primSurface, strip.surface.get());
  EXPECT_EQ(dev->vertices[0].x, 9);
  EXPECT_EQ(dev->vertices[0].y, 8);
  EXPECT_EQ(dev->vertices[2].x, 25);
  EXPECT_FLOAT_EQ(dev->vertices[0].u, 0.5f);
  EXPECT_FLOAT_EQ(dev->vertices[1].u, 0.75f);
  // Frames outside the image, and images without pixels, draw nothing.
  graphics::DrawImage(strip, 0, 0, 4);
  graphics::DrawImage(strip, 0, 0, -1);
  graphics::DrawImage2(strip, 0, 0, 0, 1, 1, 9);
  const Image empty;
  graphics::DrawImage(empty, 0, 0, 0);
  EXPECT_EQ(dev->primCount, 4);
}

// After EndRender draws are dropped, but state setters such as SetColor still update the context.
TEST_F(GraphicsModule, DrawingOutsideARenderDoesNothing) {
  graphics::EndRender();
  graphics::DrawRect(0, 0, 5, 5);
  graphics::DrawOval(0, 0, 5, 5);
  graphics::DrawPoly({0, 0, 1, 1, 2, 0});
  graphics::SetColor(10, 20, 30);
  EXPECT_EQ(dev->primCount, 0);
  EXPECT_EQ(graphics::context->colorR, 10);
}

}  // namespace
