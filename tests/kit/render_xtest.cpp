// render_xtest.cpp: a queued frame of shapes and an image replayed through the real renderer
// onto a window, checked pixel by pixel at the window's scale (landscape and portrait).
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/app.h"
#include "host/glfw_game.h"
#include "host/headless_game.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "render/graphics.h"

using namespace zolt;

namespace {

constexpr uint32_t kBlack = 0xff000000, kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff;

class RenderXTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(glfwInit());
    host = new ZuHeadlessGame();
    // A data folder with one 32 x 32 opaque blue picture for the game's slots.
    dataRoot = std::filesystem::temp_directory_path() / ("kit_render_xtest_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataRoot / "data" / "527");
    std::vector<uint32_t> blue(32 * 32, 0xffff0000);  // bytes R, G, B, A = 0, 0, 255, 255
    const std::string file = (dataRoot / "data" / "527" / "blue.png").string();
    ASSERT_NE(stbi_write_png(file.c_str(), 32, 32, 4, blue.data(), 32 * 4), 0);
    host->appDirectory = FromBytes(dataRoot.string());
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(dataRoot);
    app::_game = nullptr;
    delete host;
    host = nullptr;
    glfwTerminate();
  }

  void TearDown() override {
    ZOLT_Img.fill(nullptr);
    graphics::SetGraphicsDevice(nullptr);
    if (window) glfwDestroyWindow(window);
  }

  // A window of the given size with its own context, the host sized to its framebuffer and
  // a real graphics device.
  void OpenWindow(int w, int h) {
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(w, h, "kit render test", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);
    glfwGraphicsSeq += 1;
    glfwGetFramebufferSize(window, &fbw, &fbh);
    host->SetDeviceSize(fbw, fbh);
    app::_game = host;
    app::ValidateDeviceWindow(false);
    graphics::SetGraphicsDevice(std::make_shared<gxtkGraphics>());

    jscrw = 800;
    jscrh = 600;
    ZOLT_Scale = 0;
    ZOLT_Set.fill(0);
    ZOLT_GameNum = 527;
    ZOLT_Paused = 0;
    SetCLSCol(0, 0, 0, 1);
    for (int c = ClsRed; c <= ClsBlue; ++c) ZOLT_DrawStyle[c] = 0;
    Sprtup = 0;
    ResetDraw();
  }

  // Publishes the queue, renders one frame as the host does and reads the whole window.
  void RenderFrame() {
    std::copy(ZOLT_Draw.begin(), ZOLT_Draw.begin() + Sprtup * kRecordFloats, ZOLT_Buffer.begin());
    Bufferup = Sprtup;
    Sprtup = 0;
    // The first render only sizes the virtual screen the frame was laid out for.
    for (int pass = 0; pass < 2; ++pass) {
      graphics::device->BeginRender();
      graphics::BeginRender();
      RenderWorld(0);
      graphics::EndRender();
      graphics::device->EndRender();
    }
    pixels.assign(size_t(fbw) * fbh, 0);
    graphics::device->ReadPixels(pixels.data(), 0, 0, fbw, fbh, 0, fbw);
  }

  // The pixel under a virtual position.
  uint32_t At(float vx, float vy) const {
    const int x = int(vx * ZOLT_Scale), y = int(vy * ZOLT_Scale);
    return pixels[size_t(y) * fbw + x] | 0xff000000;
  }

  void QueueScene() {
    SetCol(255, 0, 0, 1);
    Rect(200, 150, 200, 100, 1, 1);  // red: 100..300 x 100..200
    SetCol(0, 255, 0, 1);
    Oval(500, 100, 200, 200);  // green disc centred on (600, 200), radius 100
    SetCol(255, 255, 255, 1);
    LoadImg(5, S("blue"), 32, 32, 1);
    SetSize(2, -37171);
    DrawImg(5, 200, 400, 0);  // blue: 64 x 64 centred on (200, 400)
  }

  static inline ZuHeadlessGame* host = nullptr;
  static inline std::filesystem::path dataRoot;
  GLFWwindow* window = nullptr;
  int fbw = 0, fbh = 0;
  std::vector<uint32_t> pixels;
};

TEST_F(RenderXTest, LandscapeWindowShowsTheQueuedFrameAtItsScale) {
  OpenWindow(400, 300);
  QueueScene();
  ASSERT_NE(ZOLT_Img[5], nullptr);
  RenderFrame();
  EXPECT_FLOAT_EQ(ZOLT_Scale, fbw / 800.0f);
  EXPECT_EQ(jscrw, 800);
  EXPECT_EQ(jscrh, 600);

  struct Probe {
    float x, y;
    uint32_t colour;
  };
  const Probe probes[] = {
      {200, 150, kRed},   {110, 110, kRed},   {90, 150, kBlack},  {200, 210, kBlack},
      {600, 200, kGreen}, {600, 120, kGreen}, {510, 110, kBlack},  // the disc's corner is empty
      {200, 400, kBlue},  {175, 375, kBlue},  {240, 400, kBlack}, {700, 500, kBlack},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(At(p.x, p.y), p.colour) << std::hex << "at " << p.x << "," << p.y;
  }
}

TEST_F(RenderXTest, PortraitWindowGetsATallVirtualScreen) {
  OpenWindow(300, 400);
  QueueScene();
  SetCol(255, 0, 0, 1);
  Rect(300, 780, 100, 20, 1, 2);  // at the bottom of the 600 x 800 screen
  RenderFrame();
  EXPECT_EQ(jscrw, 600);
  EXPECT_EQ(jscrh, 800);
  EXPECT_EQ(ZOLT_Orientation, 1);
  EXPECT_EQ(At(200, 150), kRed);
  EXPECT_EQ(At(200, 400), kBlue);
  EXPECT_EQ(At(300, 770), kRed);
  EXPECT_EQ(At(300, 790), kBlack);
  EXPECT_EQ(At(590, 150), kGreen);  // the disc runs off the narrower screen
  EXPECT_EQ(At(590, 500), kBlack);
}

}  // namespace
