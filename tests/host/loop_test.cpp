// loop_test.cpp: the loop pass's update schedule, focus handling and the guarded dispatch,
// run through the headless host with its injected clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>

#include "host/headless_game.h"
#include "host/runtime.h"

namespace {

// Records every call the host dispatches, as one letter each, and lets a test act inside them.
class RecordingDelegate : public ZuGameDelegate {
 public:
  std::string calls;
  int updates = 0;
  std::function<void()> onUpdate;
  std::function<void()> onRender;

  void StartGame() override { calls += 'S'; }
  void SuspendGame() override { calls += 'P'; }
  void ResumeGame() override { calls += 'R'; }
  void UpdateGame() override {
    calls += 'U';
    ++updates;
    if (onUpdate) onUpdate();
  }
  void RenderGame() override {
    calls += 'D';
    if (onRender) onRender();
  }
  void KeyEvent(int, int) override { calls += 'K'; }
  void MouseEvent(int, int, float, float) override { calls += 'M'; }
  void TouchEvent(int, int, float, float) override { calls += 'T'; }
  void MotionEvent(int, int, float, float, float) override { calls += 'A'; }
  void DiscardGraphics() override { calls += 'G'; }
};

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.now = 10.0;  // the clock of a running program is never at its "unscheduled" 0
    host.SetDelegate(&delegate);
    host.StartGame();
    host.SetUpdateRate(60);
  }
  // Runs one pass and returns the updates it ran.
  int Pass() {
    const int before = delegate.updates;
    host.LoopPass();
    return delegate.updates - before;
  }
  ZuHeadlessGame host;
  RecordingDelegate delegate;
};

TEST_F(LoopTest, SleepsUntilTheNextUpdateAndRendersOncePerPass) {
  EXPECT_EQ(Pass(), 1);
  EXPECT_TRUE(host.sleeps.empty());  // the first pass starts the schedule without waiting
  EXPECT_EQ(Pass(), 1);
  ASSERT_EQ(host.sleeps.size(), 1u);
  EXPECT_EQ(host.sleeps[0], 16);  // 1/60 s, truncated to whole milliseconds
  EXPECT_EQ(host.swaps, 2);
  EXPECT_EQ(delegate.calls, "SDUDU");
}

TEST_F(LoopTest, StallRunsFourUpdatesThenStartsAFreshSchedule) {
  Pass();
  Pass();
  delegate.onRender = [&] { host.AdvanceTime(0.2); };  // this render takes 200 ms
  EXPECT_EQ(Pass(), 4);
  EXPECT_EQ(host.NextUpdate(), 0);  // the rest of the 200 ms is dropped
  delegate.onRender = nullptr;

  const size_t sleepsBefore = host.sleeps.size();
  const double start = host.now;
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(host.sleeps.size(), sleepsBefore);  // nothing to wait for: a new schedule starts now
  EXPECT_DOUBLE_EQ(host.NextUpdate(), start + 1.0 / 60);
  EXPECT_EQ(Pass(), 1);  // and it runs at one update per 1/60 s again
  EXPECT_EQ(host.sleeps.back(), 16);
}

TEST_F(LoopTest, CatchesUpAShortStallWithoutDroppingTime) {
  Pass();
  // 40 ms late: the updates due 1/60 s and 2/60 s after the first are run, the one due at
  // 3/60 s is not due yet.
  delegate.onRender = [&] { host.AdvanceTime(0.04); };
  EXPECT_EQ(Pass(), 2);
  EXPECT_GT(host.NextUpdate(), host.now);
}

TEST_F(LoopTest, RateZeroRunsOneUpdatePerPassWithoutSleeping) {
  host.SetUpdateRate(0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Pass(), 1);
  EXPECT_TRUE(host.sleeps.empty());
}

TEST_F(LoopTest, RateChangeInsideAnUpdateStopsTheCatchUp) {
  Pass();
  int seen = 0;
  delegate.onRender = [&] { host.AdvanceTime(0.2); };
  delegate.onUpdate = [&] {
    if (++seen == 2) host.SetUpdateRate(30);
  };
  EXPECT_EQ(Pass(), 2);
  EXPECT_EQ(host.NextUpdate(), 0);
  delegate.onRender = nullptr;
  delegate.onUpdate = nullptr;

  const size_t sleepsBefore = host.sleeps.size();
  const double start = host.now;
  EXPECT_EQ(Pass(), 1);
  EXPECT_EQ(host.sleeps.size(), sleepsBefore);
  EXPECT_DOUBLE_EQ(host.NextUpdate(), start + 1.0 / 30);
}

// A host that cannot wait (the browser's: a pass per frame of the display, at the display's
// rate, each frame a little early or late) keeps 60 updates a second all the same: a pass before
// the next update is due only renders, a slower display gets its catch-up updates, and frames
// that wander by a millisecond or two get one update each.
TEST_F(LoopTest, AHostThatCannotWaitKeepsTheUpdateRateAtAnyFrameRate) {
  struct Case {
    const char* name;
    double frameRate;  // passes a second
    double jitter;     // each frame early or late by up to this, seconds
    int updates;       // over the 300 frames after the first
    int mostPerPass;
  };
  const Case cases[] = {
      {"60 Hz display", 60, 0, 300, 1},
      {"60 Hz with 1.5 ms of jitter", 60, 0.0015, 300, 1},
      {"120 Hz display", 120, 0, 150, 1},
      {"144 Hz display", 144, 0.001, 125, 1},
      {"30 Hz display", 30, 0, 600, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.canWait = false;
    host.SetUpdateRate(60);
    const double start = host.now;
    Pass();  // the schedule starts here
    int total = 0, most = 0;
    for (int frame = 1; frame <= 300; ++frame) {
      // Frames early and late in turn, by the jitter.
      host.now = start + frame / c.frameRate + (frame % 2 ? c.jitter : -c.jitter);
      const int n = Pass();
      total += n;
      most = std::max(most, n);
    }
    EXPECT_NEAR(total, c.updates, 1);
    EXPECT_EQ(most, c.mostPerPass);
    EXPECT_EQ(host.swaps, 301);
    host.swaps = 0;
    host.now += 1;
  }
}

TEST_F(LoopTest, LosingFocusSuspendsAndRegainingItResumesWithoutABurst) {
  Pass();
  host.focused = false;
  delegate.calls.clear();
  EXPECT_EQ(Pass(), 0);  // suspended during this pass's event polling
  EXPECT_TRUE(host.Suspended());
  host.AdvanceTime(5.0);
  EXPECT_EQ(Pass(), 0);  // still rendered, never updated
  EXPECT_EQ(delegate.calls, "DPD");

  host.focused = true;
  delegate.calls.clear();
  EXPECT_EQ(Pass(), 1);  // the five seconds away are not made up
  EXPECT_FALSE(host.Suspended());
  EXPECT_EQ(delegate.calls, "DRU");
}

TEST_F(LoopTest, FreshWindowWithoutFocusDoesNotSuspendUntilFocusedOnce) {
  host.SetDeviceWindow(1920, 1080, 1);
  host.focused = false;
  EXPECT_EQ(Pass(), 1);
  EXPECT_FALSE(host.Suspended());
  host.focused = true;
  Pass();
  host.focused = false;
  Pass();
  EXPECT_TRUE(host.Suspended());
}

// --- Guarded dispatch ---

void DispatchAll(ZuGame& host) {
  host.UpdateGame();
  host.RenderGame();
  host.KeyEvent(ZuGameEvent::KeyDown, 65);
  host.MouseEvent(ZuGameEvent::MouseMove, -1, 1, 2);
  host.TouchEvent(ZuGameEvent::TouchDown, 0, 1, 2);
  host.MotionEvent(ZuGameEvent::MotionAccel, 0, 1, 2, 3);
  host.DiscardGraphics();
}

TEST(Dispatch, GuardsFollowTheRunState) {
  ZuHeadlessGame host;
  RecordingDelegate delegate;
  host.SetDelegate(&delegate);

  // Nothing reaches the delegate before the game has started.
  host.SuspendGame();
  host.ResumeGame();
  DispatchAll(host);
  EXPECT_EQ(delegate.calls, "");
  EXPECT_FALSE(host.Suspended());

  host.StartGame();
  host.StartGame();
  EXPECT_EQ(delegate.calls, "S");
  EXPECT_TRUE(host.Started());

  delegate.calls.clear();
  DispatchAll(host);
  EXPECT_EQ(delegate.calls, "UDKMTAG");

  // While suspended: no updates, but renders and input events still arrive.
  delegate.calls.clear();
  host.SuspendGame();
  host.SuspendGame();
  DispatchAll(host);
  host.ResumeGame();
  host.ResumeGame();
  EXPECT_EQ(delegate.calls, "PDKMTAGR");
  EXPECT_FALSE(host.Suspended());
}

TEST(Dispatch, WithoutDelegateFlagsStillChange) {
  ZuHeadlessGame host;
  host.StartGame();
  host.SuspendGame();
  EXPECT_TRUE(host.Started());
  EXPECT_TRUE(host.Suspended());
}

struct Thrown : ThrowableObject {};

TEST(DispatchDeathTest, UncaughtExceptionEndsTheProcessWithMinusOne) {
  ZuHeadlessGame host;
  RecordingDelegate delegate;
  delegate.onUpdate = [] { throw new Thrown(); };
  host.SetDelegate(&delegate);
  host.StartGame();
  // The messages go to standard output; the death test reads standard error.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        host.UpdateGame();
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : Uncaught Kestle Exception\n$");
}

// --- Fatal errors and the crash reporter ---

TEST(RuntimeDeathTest, ErrorsEndTheProcessWithTheirStatus) {
  EXPECT_EXIT(zuError(String()), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        zuError(u"Bad \u00e9");
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : Bad \xC3\xA9\n\n$");
}

TEST(RuntimeDeathTest, SignalsAreReportedAsRuntimeErrors) {
  const struct {
    int signal;
    const char* message;
  } cases[] = {{SIGFPE, "Floating point exception"},
               {SIGILL, "Illegal instruction"},
               {SIGSEGV, "Memory access violation"}};
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          dup2(STDERR_FILENO, STDOUT_FILENO);
          InstallCrashHandlers();
          raise(c.signal);
        },
        ::testing::ExitedWithCode(255), std::string("Kestle Runtime Error : ") + c.message)
        << c.message;
  }
  EXPECT_STREQ(SignalMessage(SIGTERM), "Unknown signal");
}

}  // namespace
