// frame_cycle_test.cpp: the kit's frame cycle driven the way the game drives it, by a small
// App on the headless host, with input arriving as host events and the render recorded.
#include "kit_support.h"

using namespace zolt;

namespace {

// Draws 20 markers at the pointer each update, then publishes, as a screen would.
class CycleApp : public App {
 public:
  int OnUpdate() override {
    Sprtup = 0;
    ResetDraw();
    UpdateWorld();
    SetCol(255, 0, 0, 1);
    for (int i = 0; i < 20; ++i) Rect(float(mx), float(my), 4, 4, 1, 1);
    Buffer();
    return 0;
  }
  int OnRender() override { return RenderWorld(0); }
};

TEST(FrameCycle, EventsUpdatesAndRendersThroughTheHost) {
  kittest::ResetKit();
  ZuHeadlessGame host;
  app::_game = &host;
  auto recorder = std::make_shared<kittest::RecordingGraphics>();
  app::MakeGraphicsDevice = [recorder] { return recorder; };
  auto game = std::make_shared<CycleApp>();
  game->New();
  host.SetDeviceSize(1024, 768);
  host.StartGame();
  ASSERT_NE(input::device, nullptr);

  // A click before any render: the pointer is already in virtual pixels.
  host.MouseEvent(ZuGameEvent::MouseDown, 0, 512, 384);
  host.UpdateGame();
  EXPECT_EQ(mdAll, 1);
  EXPECT_EQ(mx, 400);
  EXPECT_EQ(my, 300);
  EXPECT_EQ(Bufferup, 20);

  host.RenderGame();
  EXPECT_FLOAT_EQ(ZOLT_Scale, 1.28f);
  const auto rects = recorder->Ops("rect");
  ASSERT_EQ(rects.size(), 21u);  // the clear, then the markers
  EXPECT_EQ(rects[1].args, (std::vector<float>{398, 298, 4, 4}));
  EXPECT_FLOAT_EQ(rects[1].ix, 1.28f);
  EXPECT_FLOAT_EQ(rects[1].r, 255);

  // A key held across updates raises its slot in every update; F1 acts once per press.
  host.MouseEvent(ZuGameEvent::MouseUp, 0, 512, 384);
  host.KeyEvent(ZuGameEvent::KeyDown, KEY_RIGHT);
  host.KeyEvent(ZuGameEvent::KeyDown, KEY_F1);
  host.UpdateGame();
  EXPECT_EQ(mdAll, 0);
  EXPECT_EQ(PlayKey(CtlRight, -2), 2);  // keyboard and, mixed in, the first joystick block
  EXPECT_EQ(ZOLT_DebugMode, 1);
  host.UpdateGame();
  EXPECT_EQ(ZOLT_DebugMode, 1);
  EXPECT_FLOAT_EQ(PlayKey(CtlAxisX, -3), 0.8f);
  host.KeyEvent(ZuGameEvent::KeyUp, KEY_RIGHT);
  host.UpdateGame();
  EXPECT_EQ(PlayKey(CtlRight, -2), 0);
  EXPECT_FLOAT_EQ(PlayKey(CtlAxisX, -3), 0.55f);

  app::MakeGraphicsDevice = nullptr;
  app::_game = nullptr;
}

}  // namespace
