// render_xtest.cpp: the renderer drawing into a real OpenGL context (run under Xvfb); pixels
// are read back and checked.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/glfw_game.h"
#include "host/headless_game.h"
#include "render/graphics.h"

namespace {

ZuHeadlessGame gHost;
GLFWwindow* gWindow = nullptr;

// Opens a window with its context, as the host does when it creates one.
void OpenWindow() {
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
  gWindow = glfwCreateWindow(640, 480, "render test", nullptr, nullptr);
  ASSERT_NE(gWindow, nullptr);
  glfwMakeContextCurrent(gWindow);
  int w = 0, h = 0;
  glfwGetFramebufferSize(gWindow, &w, &h);
  gHost.SetDeviceSize(w, h);
  glfwGraphicsSeq += 1;
}

// GLFW, the window and the device live for the whole program: every suite draws into them.
class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    glfwSetErrorCallback([](int code, const char* text) {
      std::fprintf(stderr, "GLFW error %d: %s\n", code, text);
    });
    ASSERT_TRUE(glfwInit());
    OpenWindow();
    graphics::SetGraphicsDevice(std::make_shared<gxtkGraphics>());
  }
  void TearDown() override {
    graphics::SetGraphicsDevice(nullptr);
    if (gWindow) glfwDestroyWindow(gWindow);
    glfwTerminate();
  }
};
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gWindow, nullptr);
    Begin(0, 0, 0);
  }

  gxtkGraphics& Dev() { return *graphics::device; }
  // Starts a frame as the delegate does, cleared to the given colour.
  void Begin(float r, float g, float b) {
    Dev().BeginRender();
    graphics::BeginRender();
    graphics::Cls(r, g, b);
  }
  void End() {
    graphics::EndRender();
    Dev().EndRender();
  }
  // One pixel as 0xRRGGBB (the window has no meaningful alpha).
  uint32_t Pixel(int x, int y) {
    uint32_t p = 0;
    Dev().ReadPixels(&p, x, y, 1, 1, 0, 1);
    return p & 0xFFFFFFu;
  }
  static std::shared_ptr<gxtkSurface> Solid(int w, int h, uint32_t argb) {
    auto s = graphics::device->CreateSurface(w, h);
    std::vector<uint32_t> px(static_cast<size_t>(w * h), argb);
    graphics::device->WritePixels2(s.get(), px.data(), 0, 0, w, h, 0, w);
    return s;
  }
};

// Channels within one step of the expected value (blending rounds either way).
::testing::AssertionResult Near(uint32_t actual, uint32_t expect) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((actual >> shift) & 255);
    const int e = static_cast<int>((expect >> shift) & 255);
    if (std::abs(a - e) > 1) {
      return ::testing::AssertionFailure()
             << std::hex << "0x" << actual << " is not near 0x" << expect;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(RenderTest, ShapesLandOnTheirPixelsWithPremultipliedColour) {
  graphics::SetColor(255, 128, 0);
  graphics::SetAlpha(0.5f);
  graphics::DrawRect(10, 20, 30, 40);
  graphics::SetAlpha(1);
  graphics::DrawLine(5, 100, 50, 100);
  graphics::DrawOval(100, 100, 60, 40);
  graphics::DrawPoly({200, 200, 260, 200, 200, 260});
  graphics::DrawPoint(300, 300);
  End();
  // The rectangle covers x 10..39 and y 20..59, at half alpha over black.
  for (auto [x, y] : {std::pair{10, 20}, {39, 20}, {10, 59}, {39, 59}, {25, 40}}) {
    EXPECT_EQ(Pixel(x, y), 0x7F4000u) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{9, 20}, {40, 20}, {10, 19}, {10, 60}}) {
    EXPECT_EQ(Pixel(x, y), 0u) << x << "," << y;
  }
  EXPECT_EQ(Pixel(20, 100), 0xFF8000u);
  EXPECT_EQ(Pixel(20, 99), 0u);
  EXPECT_EQ(Pixel(20, 101), 0u);
  EXPECT_EQ(Pixel(130, 120), 0xFF8000u);  // centre of the oval
  EXPECT_EQ(Pixel(157, 120), 0xFF8000u);  // near its right end
  EXPECT_EQ(Pixel(102, 102), 0u);         // the bounding box's corner lies outside
  EXPECT_EQ(Pixel(205, 205), 0xFF8000u);
  EXPECT_EQ(Pixel(255, 255), 0u);
  EXPECT_EQ(Pixel(300, 300), 0xFF8000u);
  EXPECT_EQ(Pixel(301, 300), 0u);
  EXPECT_EQ(Pixel(300, 301), 0u);
  // ReadPixels agrees with OpenGL's own bottom-up coordinates.
  uint32_t raw = 0;
  glReadPixels(25, 480 - 1 - 40, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &raw);
  EXPECT_EQ(raw & 0xFFFFFFu, 0x7F4000u);
}

TEST_F(RenderTest, AlphaAndAdditiveBlending) {
  End();
  Begin(100, 100, 100);
  graphics::SetColor(200, 0, 0);
  graphics::SetAlpha(0.5f);
  graphics::DrawRect(0, 0, 10, 10);
  graphics::SetBlend(1);
  graphics::SetColor(50, 60, 70);
  graphics::SetAlpha(1);
  graphics::DrawRect(20, 0, 10, 10);
  End();
  // Alpha: 100 + 100 x (1 - 127/255) in red, 100 x (1 - 127/255) elsewhere.
  EXPECT_TRUE(Near(Pixel(5, 5), 0x963232u));
  EXPECT_EQ(Pixel(25, 5), 0x96A0AAu);
}

TEST_F(RenderTest, ScissorClipsDrawingAndClearing) {
  graphics::SetScissor(10, 20, 100, 50);
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{10, 410, 100, 50}));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  graphics::DrawRect(0, 0, 640, 480);
  graphics::SetScissor(200, 20, 10, 10);
  graphics::Cls(0, 0, 255);
  graphics::SetScissor(0, 0, 640, 480);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  End();
  EXPECT_EQ(Pixel(10, 20), 0xFFFFFFu);
  EXPECT_EQ(Pixel(109, 69), 0xFFFFFFu);
  EXPECT_EQ(Pixel(9, 20), 0u);
  EXPECT_EQ(Pixel(110, 40), 0u);
  EXPECT_EQ(Pixel(50, 70), 0u);
  EXPECT_EQ(Pixel(205, 25), 0x0000FFu);
  EXPECT_EQ(Pixel(215, 25), 0u);
}

// A device picture of 320 x 240 shown in the 640 x 480 window (as a replay does while its
// window is not the recorded size): drawing and clipping are scaled to fill the window.
TEST_F(RenderTest, APictureOfAnotherSizeFillsTheDrawable) {
  End();
  gHost.SetDeviceSize(320, 240);
  gHost.drawableWidth = 640;
  gHost.drawableHeight = 480;
  Begin(0, 0, 0);
  graphics::SetColor(255, 255, 255);
  graphics::DrawRect(0, 0, 160, 120);  // the top-left quarter of the picture
  graphics::SetScissor(160, 120, 10, 10);
  graphics::Cls(0, 0, 255);
  End();
  gHost.drawableWidth = gHost.drawableHeight = 0;
  gHost.SetDeviceSize(640, 480);
  // Window pixels, read bottom-up as OpenGL counts rows.
  auto at = [](int x, int y) {
    uint32_t p = 0;
    glReadPixels(x, 480 - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &p);
    return p & 0xFFFFFFu;
  };
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(at(319, 239), 0xFFFFFFu);  // the quarter of the window
  EXPECT_EQ(at(321, 100), 0u);
  EXPECT_EQ(at(100, 241), 0u);
  EXPECT_EQ(at(320, 240), 0x0000FFu);  // the clipped clear, scaled: 20 x 20 window pixels
  EXPECT_EQ(at(339, 259), 0x0000FFu);
  EXPECT_EQ(at(341, 250), 0u);
  EXPECT_EQ(at(330, 261), 0u);
}

TEST_F(RenderTest, TexturedQuadsSampleTheirSourceRectangle) {
  // 4 x 2: left half opaque red, right half half-transparent (200, 100, 50).
  auto s = graphics::device->CreateSurface(4, 2);
  const uint32_t px[8] = {0xFFFF0000, 0xFFFF0000, 0x80C86432, 0x80C86432,
                          0xFFFF0000, 0xFFFF0000, 0x80C86432, 0x80C86432};
  Dev().WritePixels2(s.get(), px, 0, 0, 4, 2, 0, 4);
  Dev().DrawSurface(s.get(), 50, 50);
  Dev().DrawSurface2(s.get(), 60, 50, 2, 0, 2, 2);
  End();
  EXPECT_EQ(Pixel(50, 50), 0xFF0000u);
  EXPECT_EQ(Pixel(51, 51), 0xFF0000u);
  EXPECT_EQ(Pixel(53, 51), 0x643219u);  // premultiplied at load, over black
  EXPECT_EQ(Pixel(54, 50), 0u);
  EXPECT_EQ(Pixel(60, 50), 0x643219u);
  EXPECT_EQ(Pixel(61, 51), 0x643219u);
  EXPECT_EQ(Pixel(62, 50), 0u);
  // A later write to part of the surface reaches the texture, row by row.
  const uint32_t green = 0xFF00FF00;
  Dev().WritePixels2(s.get(), &green, 1, 1, 1, 1, 0, 1);
  Begin(0, 0, 0);
  Dev().DrawSurface(s.get(), 50, 50);
  End();
  EXPECT_EQ(Pixel(51, 51), 0x00FF00u);
  EXPECT_EQ(Pixel(50, 51), 0xFF0000u);
}

TEST_F(RenderTest, RotatedScaledImageTurnsAboutItsHandle) {
  // 20 x 10: left half red, right half blue; handle in the middle.
  auto s = graphics::device->CreateSurface(20, 10);
  std::vector<uint32_t> px(200);
  for (int i = 0; i < 200; ++i) px[static_cast<size_t>(i)] = i % 20 < 10 ? 0xFFFF0000 : 0xFF0000FF;
  Dev().WritePixels2(s.get(), px.data(), 0, 0, 20, 10, 0, 20);
  Image img;
  img.Init(s, 1, Image::MidHandle);
  graphics::DrawImage2(img, 320, 240, 90, 2, 2, 0);
  End();
  // Doubled to 40 x 20 and turned a quarter: it covers x 310..329, y 220..259, the right
  // half (blue) on top.
  EXPECT_EQ(Pixel(320, 225), 0x0000FFu);
  EXPECT_EQ(Pixel(320, 255), 0xFF0000u);
  EXPECT_EQ(Pixel(311, 230), 0x0000FFu);
  EXPECT_EQ(Pixel(328, 250), 0xFF0000u);
  EXPECT_EQ(Pixel(307, 240), 0u);
  EXPECT_EQ(Pixel(332, 240), 0u);
  EXPECT_EQ(Pixel(320, 217), 0u);
  EXPECT_EQ(Pixel(320, 262), 0u);
  EXPECT_EQ(graphics::GetMatrix(), (std::vector<float>{1, 0, 0, 1, 0, 0}));
}

// Quads are drawn as two triangles each through one shared index table. A full batch of 256
// quads and one more: every quad must be covered whole, both triangles, up to the last quad of
// the full batch and the first of the next.
TEST_F(RenderTest, EveryQuadOfAFullBatchIsDrawnWhole) {
  constexpr int kQuads = 257, kColumns = 20, kPitch = 8, kSide = 6;
  graphics::SetColor(255, 255, 255);
  graphics::SetAlpha(1);
  for (int i = 0; i < kQuads; ++i) {
    graphics::DrawRect(static_cast<float>(i % kColumns * kPitch), static_cast<float>(i / kColumns * kPitch), kSide,
                       kSide);
  }
  End();
  EXPECT_EQ(Dev().FrameStats().drawCalls, 2);
  constexpr int kWidth = kColumns * kPitch, kHeight = (kQuads / kColumns + 1) * kPitch;
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  Dev().ReadPixels(pixels.data(), 0, 0, kWidth, kHeight, 0, kWidth);
  auto lit = [&](int x, int y) { return (pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu) == 0xFFFFFFu; };
  for (int i = 0; i < kQuads; ++i) {
    const int x = i % kColumns * kPitch, y = i / kColumns * kPitch;
    SCOPED_TRACE("quad " + std::to_string(i));
    // The corners off the diagonal lie in one triangle each; the pixels just outside stay dark.
    for (auto [dx, dy] : {std::pair{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1}, {4, 1}, {1, 4}}) {
      EXPECT_TRUE(lit(x + dx, y + dy)) << dx << "," << dy;
    }
    EXPECT_FALSE(lit(x + kSide, y));
    EXPECT_FALSE(lit(x, y + kSide));
  }
}

TEST_F(RenderTest, BatchesBecomeDrawCalls) {
  for (int i = 0; i < 300; ++i) graphics::DrawRect(static_cast<float>(i % 600), 0, 1, 1);
  End();
  EXPECT_EQ(Dev().FrameStats().drawCalls, 2);

  auto s = Solid(2, 2, 0xFFFFFFFF);
  Begin(0, 0, 0);
  graphics::DrawRect(0, 0, 5, 5);
  Dev().DrawSurface(s.get(), 10, 10);
  End();
  EXPECT_EQ(Dev().FrameStats().drawCalls, 2);

  Begin(0, 0, 0);
  std::vector<float> tooMany(2 * 1025);
  for (size_t k = 0; k < tooMany.size(); k += 2) {
    tooMany[k] = 100 + 50 * std::cos(static_cast<float>(k) * 0.003f);
    tooMany[k + 1] = 100 + 50 * std::sin(static_cast<float>(k) * 0.003f);
  }
  graphics::DrawPoly(tooMany);
  End();
  EXPECT_EQ(Dev().FrameStats().drawCalls, 0);
  EXPECT_EQ(Pixel(100, 100), 0u);
}

class ImageFileTest : public RenderTest {
 protected:
  static void SetUpTestSuite() {
    dir = std::filesystem::temp_directory_path() / ("gorbulin_xrender_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"rgb.png", "-size 3x2 'xc:rgb(200,100,50)' -define png:color-type=2"},
        {"greyalpha.png", "-size 3x2 'xc:graya(200,0.50196)' -define png:color-type=4"},
        {"grey.png", "-size 5x3 'xc:gray(90)' -define png:color-type=0"},
    };
    for (const auto& [name, args] : files) {
      const std::string cmd = "convert " + args + " '" + (dir / name).string() + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(dir);
  }
  static String Path(const char* name) { return FromBytes((dir / name).string()); }
  static inline std::filesystem::path dir;
};

TEST_F(ImageFileTest, LoadedFilesDrawTheirPixels) {
  // Rows of 3 or 5 bytes per pixel-row are not 4-byte aligned: every row must still land.
  auto rgb = graphics::LoadImage(Path("rgb.png"), 1, 0);
  auto ga = graphics::LoadImage(Path("greyalpha.png"), 1, 0);
  auto grey = graphics::LoadImage(Path("grey.png"), 1, 0);
  ASSERT_TRUE(rgb && ga && grey);
  graphics::DrawImage(*rgb, 10, 10, 0);
  graphics::DrawImage(*ga, 20, 10, 0);
  graphics::DrawImage(*grey, 30, 10, 0);
  End();
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(Pixel(10 + x, 11), 0xC86432u) << x;
    EXPECT_EQ(Pixel(20 + x, 11), 0x646464u) << x;
  }
  EXPECT_EQ(Pixel(34, 12), 0x5A5A5Au);
  EXPECT_EQ(Pixel(35, 12), 0u);
}

TEST_F(ImageFileTest, SurfacesAreReuploadedAfterTheWindowIsRecreated) {
  auto rgb = graphics::LoadImage(Path("rgb.png"), 1, 0);
  ASSERT_NE(rgb, nullptr);
  auto blank = Solid(4, 4, 0xFF00FF00);
  auto idle = Solid(4, 4, 0xFFFFFFFF);
  const int firstSeq = glfwGraphicsSeq;
  EXPECT_EQ(rgb->surface->seq, firstSeq);
  End();

  glfwDestroyWindow(gWindow);
  OpenWindow();
  ASSERT_EQ(glfwGraphicsSeq, firstSeq + 1);
  Begin(0, 0, 0);
  graphics::DrawImage(*rgb, 10, 10, 0);
  Dev().DrawSurface(blank.get(), 20, 10);
  End();
  EXPECT_EQ(Pixel(11, 11), 0xC86432u);
  EXPECT_EQ(Pixel(21, 11), 0x00FF00u);
  EXPECT_EQ(rgb->surface->seq, glfwGraphicsSeq);
  EXPECT_EQ(blank->seq, glfwGraphicsSeq);
  EXPECT_EQ(idle->seq, firstSeq);  // not drawn again: nothing made for it
}

}  // namespace
