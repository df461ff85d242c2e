// window_xtest.cpp: the GLFW host against a real X server (run under Xvfb): window creation,
// placement and size, keys and pointer from the window system reaching the input device, and
// held keys released when the window is re-created (also a press still queued).
#include <gtest/gtest.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "host/glfw_game.h"
#include "host/input_device.h"

namespace {

// Hands every input event to an input device, as the framework's delegate does.
class InputDelegate : public ZuGameDelegate {
 public:
  InputDevice in;
  void KeyEvent(int event, int data) override { in.KeyEvent(event, data); }
  void MouseEvent(int event, int data, float x, float y) override {
    in.MouseEvent(event, data, x, y);
  }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An X server that resets after its last client left (each test closes GLFW), or that
    // several test runs start at once, may refuse connections for a moment: allow a few
    // seconds.
    bool ready = glfwInit();
    for (int tries = 0; !ready && tries < 100; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ready = glfwInit();
    }
    ASSERT_TRUE(ready);
    host = std::make_unique<ZuGlfwGame>();
    host->SetDelegate(&delegate);
    host->StartGame();
  }
  void TearDown() override {
    host.reset();
    glfwTerminate();
  }
  std::string WindowId() const { return std::to_string(glfwGetX11Window(host->Window())); }
  // Polls events and hands the queued ones over as the loop does before an update, until the
  // condition holds; false after five seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      host->UpdateEvents();
      host->HandOverEvents();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static int Run(const std::string& command) { return std::system(("timeout 10 " + command).c_str()); }

  std::unique_ptr<ZuGlfwGame> host;
  InputDelegate delegate;
};

// The loop's wait between updates: a sleep that returned at once would make the game spin a
// core. Only a lower bound is checked; a shared machine may oversleep by any amount.
TEST_F(WindowTest, SleepWaitsAtLeastTheTimeAsked) {
  for (double seconds : {0.020, 0.0155}) {
    const auto start = std::chrono::steady_clock::now();
    host->Sleep(seconds);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(15)) << seconds;
  }
}

TEST_F(WindowTest, WindowIsCentredNamedAndSized) {
  const int seq = glfwGraphicsSeq;
  host->SetDeviceWindow(640, 480, kWindowResizable | kWindowDecorated);
  GLFWwindow* window = host->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(glfwGraphicsSeq, seq + 1);
  EXPECT_EQ(host->GetDeviceWidth(), 640);
  EXPECT_EQ(host->GetDeviceHeight(), 480);
  EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_VISIBLE));
  EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_RESIZABLE));
  EXPECT_FALSE(glfwGetWindowAttrib(window, GLFW_FLOATING));
  EXPECT_EQ(glfwGetCurrentContext(), window);

  auto desktop = host->GetDesktopMode();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->width, 1280);  // the Xvfb screen the test runs on
  EXPECT_EQ(desktop->height, 1024);
  glfwPollEvents();
  int x = -1, y = -1;
  glfwGetWindowPos(window, &x, &y);
  EXPECT_EQ(x, (1280 - 640) / 2);
  EXPECT_EQ(y, (1024 - 480) / 2);

  char* name = nullptr;
  Display* display = glfwGetX11Display();
  ASSERT_TRUE(XFetchName(display, glfwGetX11Window(window), &name));
  EXPECT_STREQ(name, "Gorbulin");
  XFree(name);

  // Every listed mode is one the host keeps: refresh rate 0 or 60.
  int count = 0;
  const GLFWvidmode* modes = glfwGetVideoModes(glfwGetPrimaryMonitor(), &count);
  size_t kept = 0;
  for (int i = 0; i < count; ++i) kept += modes[i].refreshRate == 0 || modes[i].refreshRate == 60;
  EXPECT_EQ(host->GetDisplayModes().size(), kept);

  // Re-creation replaces the window and counts a new context.
  host->SetDeviceWindow(800, 600, kWindowDecorated);
  EXPECT_EQ(glfwGraphicsSeq, seq + 2);
  EXPECT_EQ(host->GetDeviceWidth(), 800);
  EXPECT_FALSE(glfwGetWindowAttrib(host->Window(), GLFW_RESIZABLE));
}

TEST_F(WindowTest, KeysAndPointerReachTheInputDevice) {
  host->SetDeviceWindow(640, 480, kWindowResizable | kWindowDecorated);
  glfwFocusWindow(host->Window());
  ASSERT_TRUE(PumpUntil([&] { return glfwGetWindowAttrib(host->Window(), GLFW_FOCUSED) != 0; }));

  ASSERT_EQ(Run("xdotool key --clearmodifiers a Left"), 0);
  ASSERT_TRUE(PumpUntil([&] { return delegate.in.KeyHit(KEY_LEFT) == 1; }));
  EXPECT_EQ(delegate.in.KeyHit('A'), 1);
  EXPECT_FALSE(delegate.in.KeyDown('A'));
  // The letter arrives as a character; the arrow as its own character code.
  EXPECT_EQ(delegate.in.GetChar(), 'a');
  EXPECT_EQ(delegate.in.GetChar(), 0x10000 + KEY_LEFT);

  ASSERT_EQ(Run("xdotool mousemove --window " + WindowId() + " 100 50 click 1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return delegate.in.KeyHit(KEY_LMB) == 1; }));
  EXPECT_EQ(delegate.in.MouseX(), 100);
  EXPECT_EQ(delegate.in.MouseY(), 50);
  EXPECT_EQ(delegate.in.KeyHit(KEY_TOUCH0), 1);
}

TEST_F(WindowTest, HeldKeyIsReleasedWhenTheWindowIsRecreated) {
  host->SetDeviceWindow(640, 480, kWindowResizable | kWindowDecorated);
  glfwFocusWindow(host->Window());
  ASSERT_TRUE(PumpUntil([&] { return glfwGetWindowAttrib(host->Window(), GLFW_FOCUSED) != 0; }));
  ASSERT_EQ(Run("xdotool keydown Up"), 0);
  ASSERT_TRUE(PumpUntil([&] { return delegate.in.KeyDown(KEY_UP); }));

  host->SetDeviceWindow(800, 600, kWindowDecorated);
  EXPECT_FALSE(delegate.in.KeyDown(KEY_UP));
  Run("xdotool keyup Up");
}

TEST_F(WindowTest, AKeyPressedButNotYetHandedOverIsReleasedAfterItsPress) {
  host->SetDeviceWindow(640, 480, kWindowResizable | kWindowDecorated);
  glfwFocusWindow(host->Window());
  ASSERT_TRUE(PumpUntil([&] { return glfwGetWindowAttrib(host->Window(), GLFW_FOCUSED) != 0; }));
  ASSERT_EQ(Run("xdotool keydown Up"), 0);
  // Polled but not yet handed to an update when the game replaces its window.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (host->QueuedEvents() == 0 && std::chrono::steady_clock::now() < deadline) {
    host->UpdateEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(host->QueuedEvents(), 0);
  host->SetDeviceWindow(800, 600, kWindowDecorated);
  host->HandOverEvents();
  EXPECT_EQ(delegate.in.KeyHit(KEY_UP), 1);  // the game sees the press ...
  host->HandOverEvents();
  EXPECT_FALSE(delegate.in.KeyDown(KEY_UP));  // ... and then the key let go: none stays down
  EXPECT_EQ(host->QueuedEvents(), 0);
  Run("xdotool keyup Up");
}

TEST_F(WindowTest, FullscreenAtTheDesktopSizeAndBack) {
  host->SetDeviceWindow(640, 480, kWindowResizable | kWindowDecorated);
  host->SetDeviceWindow(1280, 1024, kWindowFullscreen | kWindowSecondMonitor);  // one monitor
  ASSERT_NE(host->Window(), nullptr);
  EXPECT_NE(glfwGetWindowMonitor(host->Window()), nullptr);
  EXPECT_EQ(host->GetDeviceWidth(), 1280);
  EXPECT_EQ(host->GetDeviceHeight(), 1024);
  host->SetDeviceWindow(640, 480, kWindowResizable | kWindowDecorated);
  EXPECT_EQ(glfwGetWindowMonitor(host->Window()), nullptr);
  EXPECT_EQ(host->GetDeviceWidth(), 640);
}

}  // namespace
