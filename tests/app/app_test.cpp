// app_test.cpp: the application object, the delegate's start, update, render, suspend and
// input paths, and the app:: functions, driven through the headless host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "app/app.h"
#include "audio/audio.h"
#include "audio/audio_device.h"
#include "host/headless_game.h"
#include "host/input_device.h"
#include "render/graphics.h"
#include "render/graphics_device.h"

namespace {

// A graphics device that draws nothing and counts its frames.
class CountingGraphics : public gxtkGraphics {
 public:
  // These counters let RenderWrapsOnRenderInTheDevicesFrame check that one RenderGame opens and
  // closes exactly one device frame.
  int begins = 0, ends = 0;
  int BeginRender() override {
    ++begins;
    return 1;
  }
  int EndRender() override {
    ++ends;
    return 0;
  }
};

// Remembers what the framework showed it inside each operation.
class ProbeApp : public App {
 public:
  // Each callback takes its snapshot while it runs, so the tests see what app:: and input::
  // reported at that moment rather than afterwards.
  int creates = 0, resumes = 0, updates = 0, renders = 0;
  int widthAtCreate = -1, heightAtCreate = -1;
  int hitsSeen = 0, widthSeen = 0;
  bool renderDeviceSet = false;
  int OnCreate() override {
    ++creates;
    widthAtCreate = app::DeviceWidth();
    heightAtCreate = app::DeviceHeight();
    // Setting the rate inside OnCreate is how the start test shows that the rate reaches the host:
    // both host.UpdateRate() and app::UpdateRate() must read 60.
    app::SetUpdateRate(60);
    return 0;
  }
  int OnResume() override { return ++resumes; }
  int OnUpdate() override {
    ++updates;
    // The key hit is read during the update, so it counts 1 on the first update after the KeyDown
    // and 0 on the next.
    hitsSeen = input::KeyHit(KEY_SPACE);
    widthSeen = app::DeviceWidth();
    return 0;
  }
  int OnRender() override {
    ++renders;
    renderDeviceSet = graphics::renderDevice != nullptr;
    return 0;
  }
  int OnEnd() override {
    std::fputs("OnEnd\n", stderr);
    app::EndApp();  // ending from here ends at once, without calling OnEnd again
  }
};

class AppTest : public ::testing::Test {
 protected:
  // The app module's globals outlive each test, so they are reset here; otherwise New would find
  // the previous test's app and fail as in SecondAppIsARuntimeError.
  void SetUp() override {
    app::_app = nullptr;
    app::_delegate = nullptr;
    app::_devWidth = app::_devHeight = 0;
    app::_displayModes.clear();
    app::_desktopMode = nullptr;
    // StartGame builds its graphics device through this hook, so each test gets a CountingGraphics
    // and keeps it in device to compare with graphics::device.
    app::MakeGraphicsDevice = [this] {
      device = std::make_shared<CountingGraphics>();
      return device;
    };
    game = std::make_shared<ProbeApp>();
    // The fixture's host member is built before SetUp runs, so it is already the current host when
    // New registers the app and its delegate, which the first test checks as app::_game == &host.
    game->New();
  }
  // Clears every device and global again, so no shared pointer from this test survives into the
  // next.
  void TearDown() override {
    app::MakeGraphicsDevice = nullptr;
    graphics::SetGraphicsDevice(nullptr);
    audio::SetAudioDevice(nullptr);
    input::SetInputDevice(nullptr);
    app::_delegate = nullptr;
    app::_app = nullptr;
  }
  ZuHeadlessGame host;
  std::shared_ptr<ProbeApp> game;
  std::shared_ptr<CountingGraphics> device;
};

TEST_F(AppTest, NewRegistersTheAppAndItsDelegateWithTheHost) {
  EXPECT_EQ(app::_app, game);
  ASSERT_NE(app::_delegate, nullptr);
  EXPECT_EQ(host.Delegate(), app::_delegate.get());
  EXPECT_EQ(app::_game, &host);
}

TEST_F(AppTest, StartCreatesTheDevicesBeforeOnCreate) {
  // The desktop mode of 1920x1080 is not in this list, so it comes from the host's own
  // GetDesktopMode.
  host.displayModes = {{1024, 768}, {800, 600}, {1024, 768, 16}, {640, 480}};
  host.StartGame();
  EXPECT_EQ(game->creates, 1);
  EXPECT_EQ(game->widthAtCreate, 640);
  EXPECT_EQ(game->heightAtCreate, 480);
  EXPECT_EQ(graphics::device, device);
  EXPECT_EQ(app::_delegate->_graphics, device);
  EXPECT_NE(audio::device, nullptr);
  EXPECT_EQ(app::_delegate->_audio, audio::device);
  EXPECT_NE(input::device, nullptr);
  EXPECT_EQ(app::_delegate->_input, input::device);
  EXPECT_EQ(host.UpdateRate(), 60);
  EXPECT_EQ(app::UpdateRate(), 60);

  // The first mode of each size, in the order the sizes first appear.
  ASSERT_EQ(app::DisplayModes().size(), 3u);
  EXPECT_EQ(app::DisplayModes()[0]->Width(), 1024);
  EXPECT_EQ(app::DisplayModes()[1]->Height(), 600);
  EXPECT_EQ(app::DisplayModes()[2]->Width(), 640);
  ASSERT_NE(app::DesktopMode(), nullptr);
  EXPECT_EQ(app::DesktopMode()->Width(), 1920);
  EXPECT_EQ(app::DesktopMode()->Height(), 1080);
}

TEST_F(AppTest, UpdateSeesInputOnceAndResizesBetweenUpdates) {
  host.StartGame();
  host.KeyEvent(ZuGameEvent::KeyDown, KEY_SPACE);
  host.SetDeviceSize(1000, 700);
  EXPECT_EQ(app::DeviceWidth(), 640);  // not before the next update or render
  host.UpdateGame();
  EXPECT_EQ(game->hitsSeen, 1);
  EXPECT_EQ(game->widthSeen, 1000);
  host.UpdateGame();
  EXPECT_EQ(game->hitsSeen, 0);  // the hit was cleared after the update that saw it
  EXPECT_TRUE(input::KeyDown(KEY_SPACE));
}

TEST_F(AppTest, RenderWrapsOnRenderInTheDevicesFrame) {
  host.StartGame();
  host.RenderGame();
  EXPECT_EQ(game->renders, 1);
  EXPECT_TRUE(game->renderDeviceSet);
  EXPECT_EQ(graphics::renderDevice, nullptr);
  EXPECT_EQ(device->begins, 1);
  EXPECT_EQ(device->ends, 1);
}

TEST_F(AppTest, ResumeCallsOnResumeButSuspendCallsNoApp) {
  host.StartGame();
  host.SuspendGame();
  host.UpdateGame();
  EXPECT_EQ(game->updates, 0);
  EXPECT_EQ(game->resumes, 0);
  host.ResumeGame();
  EXPECT_EQ(game->resumes, 1);
}

TEST_F(AppTest, ModuleFunctionsReachTheHost) {
  host.StartGame();
  host.now = 12.3456;
  // 12.3456 seconds is 12345.6 ms, which comes out as 12345, not 12346.
  EXPECT_EQ(app::Millisecs(), 12345);
  app::SetDeviceWindow(1920, 1080, 1);
  ASSERT_EQ(host.windowRequests.size(), 1u);
  EXPECT_EQ(host.windowRequests[0].flags, 1);
  EXPECT_EQ(app::DeviceWidth(), 1920);
  EXPECT_EQ(app::DeviceHeight(), 1080);
  // GetDate gives seven fields with the year first.
  EXPECT_EQ(app::GetDate().size(), 7u);
  EXPECT_GE(app::GetDate()[0], 2024);
}

TEST_F(AppTest, DesktopModeFallsBackToTheDeviceSize) {
  struct NoDesktopHost : ZuHeadlessGame {
    // With no desktop mode from the host, DesktopMode falls back to the device size set below,
    // 800x500.
    std::shared_ptr<ZuDisplayMode> GetDesktopMode() override { return nullptr; }
  };
  // Constructing this host makes it the current one; SetDelegate hands it the delegate of the
  // fixture's app before the start.
  NoDesktopHost other;  // now the host
  other.SetDelegate(app::_delegate.get());
  other.SetDeviceSize(800, 500);
  other.StartGame();
  ASSERT_NE(app::DesktopMode(), nullptr);
  EXPECT_EQ(app::DesktopMode()->Width(), 800);
  EXPECT_EQ(app::DesktopMode()->Height(), 500);
}

TEST_F(AppTest, AShortLivedSecondHostHandsBackToTheFirst) {
  {
    // While it is alive, this host's clock is the one app::Millisecs reads (2 seconds gives 2000);
    // once it is destroyed, the fixture's host is current again.
    ZuHeadlessGame other;
    other.now = 2;
    EXPECT_EQ(app::Millisecs(), 2000);
  }
  EXPECT_EQ(ZuGame::_game, &host);
  host.now = 3;
  EXPECT_EQ(app::Millisecs(), 3000);
  EXPECT_EQ(app::_game, &host);
}

using AppDeathTest = AppTest;

TEST_F(AppDeathTest, CloseAndBackKeysEndTheProgramWithStatusZero) {
  host.StartGame();
  // EXPECT_EXIT runs each key in a child process, so the parent goes on to try the next key.
  for (int key : {KEY_CLOSE, KEY_BACK}) {
    EXPECT_EXIT(host.KeyEvent(ZuGameEvent::KeyDown, key), ::testing::ExitedWithCode(0), "")
        << key;
  }
  host.KeyEvent(ZuGameEvent::KeyUp, KEY_CLOSE);  // a key-up alone ends nothing
  EXPECT_EXIT(game->OnClose(), ::testing::ExitedWithCode(0), "");
}

TEST_F(AppDeathTest, EndingTheProgramCallsOnEndOnceFirst) {
  // The stderr pattern allows exactly one "OnEnd" line, so OnEnd must run once and only once
  // before the exit with status 0.
  EXPECT_EXIT(app::EndApp(), ::testing::ExitedWithCode(0), "^OnEnd\n$");
  EXPECT_EXIT(game->OnBack(), ::testing::ExitedWithCode(0), "^OnEnd\n$");
}

TEST_F(AppDeathTest, SecondAppIsARuntimeError) {
  // Stdout is copied onto stderr so the runtime error's message can be matched by the stderr
  // pattern, along with exit code 255.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::make_shared<ProbeApp>()->New();
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : App has already been created\n\n$");
}

}  // namespace
