// minimise_test.cpp: a minimised window suspends the game like a lost focus, draws nothing,
// and a restored one resumes without a burst of catch-up updates.
#include <gtest/gtest.h>

#include <string>

#include "host/headless_game.h"

namespace {

class Recorder : public ZuGameDelegate {
 public:
  std::string calls;  // S start, P suspend, R resume, U update, D render
  void StartGame() override { calls += 'S'; }
  void SuspendGame() override { calls += 'P'; }
  void ResumeGame() override { calls += 'R'; }
  void UpdateGame() override { calls += 'U'; }
  void RenderGame() override { calls += 'D'; }
};

class MinimiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.now = 10.0;
    host.SetDelegate(&recorder);
    host.StartGame();
    host.SetUpdateRate(60);
    host.LoopPass();
    recorder.calls.clear();
  }
  ZuHeadlessGame host;
  Recorder recorder;
};

TEST_F(MinimiseTest, MinimisedWindowNeitherUpdatesNorRendersAndResumesWithoutABurst) {
  host.iconified = true;
  host.focused = false;  // a window manager takes the focus away as well
  host.LoopPass();
  EXPECT_TRUE(host.Suspended());
  EXPECT_EQ(recorder.calls, "DP");  // the pass had drawn before it learnt of the minimise
  const int swaps = host.swaps;
  for (int i = 0; i < 5; ++i) {
    host.AdvanceTime(2.0);
    host.LoopPass();  // each pass is one event woken from the wait
  }
  EXPECT_EQ(recorder.calls, "DP");
  EXPECT_EQ(host.swaps, swaps);

  host.iconified = false;
  host.focused = true;
  recorder.calls.clear();
  host.LoopPass();
  EXPECT_EQ(recorder.calls, "RU");  // ten seconds away are not made up; drawing resumes next pass
  host.AdvanceTime(1.0 / 60);
  host.LoopPass();
  EXPECT_EQ(recorder.calls, "RUDU");
}

TEST_F(MinimiseTest, StateTable) {
  // focused, iconified -> suspended, for a window that has had the focus.
  struct Case {
    bool focused, iconified, suspended;
  };
  const Case cases[] = {
      {true, false, false}, {true, true, true}, {false, true, true}, {false, false, true},
      {true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.focused) + std::to_string(c.iconified));
    host.focused = c.focused;
    host.iconified = c.iconified;
    host.LoopPass();
    EXPECT_EQ(host.Suspended(), c.suspended);
    EXPECT_EQ(host.Iconified(), c.iconified);
  }
}

TEST_F(MinimiseTest, WindowThatNeverHadFocusStillSuspendsWhenMinimised) {
  // As under a bare X server without a window manager: no window ever gets the focus.
  host.SetDeviceWindow(640, 480, 6);
  host.focused = false;
  host.LoopPass();
  EXPECT_FALSE(host.Suspended());
  host.iconified = true;
  host.LoopPass();
  EXPECT_TRUE(host.Suspended());
  host.iconified = false;
  host.LoopPass();
  EXPECT_FALSE(host.Suspended());
}

}  // namespace
