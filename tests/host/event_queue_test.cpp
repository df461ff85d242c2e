// event_queue_test.cpp: window-system events queued by the loop and handed to updates in the
// order made: bursts posted in one pass spread over that pass's catch-up updates the same way
// whether it runs one, two or four; the journal records each event at the update that saw it,
// so a replay gives every update the same input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/headless_game.h"
#include "host/input_device.h"
#include "host/journal.h"

namespace {

// Passes input to a real input device and notes, per update, the events that reached it before
// that update ("v40" key 40 down, "^40" up, "vL"/"^L" left button, "vT1"/"^T1" touch 1,
// "m20,30" a pointer move) and the keys it read as held ("38 39").
class SeeingDelegate : public ZuGameDelegate {
 public:
  InputDevice in;
  std::string pending;
  std::vector<std::string> got;   // per update: the events handed to it
  std::vector<std::string> held;  // per update: the watched keys KeyHeld reports
  std::vector<std::string> at;    // per update: the pointer position it reads
  std::vector<int> watched = {KEY_LMB, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_TOUCH0 + 1};

  void KeyEvent(int event, int data) override {
    if (event != ZuGameEvent::KeyChar) Note((event == ZuGameEvent::KeyDown ? "v" : "^") + std::to_string(data));
    in.KeyEvent(event, data);
  }
  void MouseEvent(int event, int data, float x, float y) override {
    if (event == ZuGameEvent::MouseMove) Note("m" + Position(x, y));
    else Note(event == ZuGameEvent::MouseDown ? "vL" : "^L");
    in.MouseEvent(event, data, x, y);
  }
  void TouchEvent(int event, int data, float x, float y) override {
    if (event == ZuGameEvent::TouchMove) Note("t" + std::to_string(data) + "@" + Position(x, y));
    else Note((event == ZuGameEvent::TouchDown ? "vT" : "^T") + std::to_string(data));
    in.TouchEvent(event, data, x, y);
  }
  void UpdateGame() override {
    got.push_back(pending);
    pending.clear();
    std::string keys;
    for (int key : watched) {
      if (in.KeyHeld(key)) keys += (keys.empty() ? "" : " ") + std::to_string(key);
    }
    held.push_back(keys);
    at.push_back(Position(in.MouseX(), in.MouseY()));
    in.EndUpdate();
  }
  void Forget() {
    got.clear();
    held.clear();
    at.clear();
  }

 private:
  static std::string Position(float x, float y) {
    return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
  }
  void Note(const std::string& what) { pending += (pending.empty() ? "" : " ") + what; }
};

ZuInputEvent Key(int event, int key) { return {ZuInputEvent::Key, event, key, 0, 0, 0}; }
ZuInputEvent Down(int key) { return Key(ZuGameEvent::KeyDown, key); }
ZuInputEvent Up(int key) { return Key(ZuGameEvent::KeyUp, key); }
ZuInputEvent Mouse(int event, float x, float y) {
  return {ZuInputEvent::Mouse, event, event == ZuGameEvent::MouseMove ? -1 : 0, x, y, 0};
}
ZuInputEvent Touch(int event, int finger, float x, float y) {
  return {ZuInputEvent::Touch, event, finger, x, y, 0};
}

void Post(ZuLoopGame& host, const ZuInputEvent& e) {
  switch (e.source) {
    case ZuInputEvent::Key: host.PostKeyEvent(e.event, e.data); break;
    case ZuInputEvent::Mouse: host.PostMouseEvent(e.event, e.data, e.x, e.y); break;
    case ZuInputEvent::Touch: host.PostTouchEvent(e.event, e.data, e.x, e.y); break;
    case ZuInputEvent::Motion: host.PostMotionEvent(e.event, e.data, e.x, e.y, e.z); break;
  }
}

// The headless host, which also lets go of keys as the window host does when it replaces its
// window (the new window never reports the release of a key held in the old one).
struct ReplacingHost : ZuHeadlessGame {
  using ZuLoopGame::ReleaseKeyOfOldWindow;
};

// A headless host running the loop at 60 updates a second with a delegate that sees its input;
// renders can be made slow so that a pass falls behind.
struct Rig {
  struct RenderingDelegate : SeeingDelegate {
    std::function<void()> render;
    void RenderGame() override {
      if (render) render();
    }
  };
  ReplacingHost host;
  RenderingDelegate delegate;

  Rig() {
    host.now = 10.0;
    host.SetDelegate(&delegate);
    host.StartGame();
    host.SetUpdateRate(60);
    host.LoopPass();  // the schedule runs: the next pass is one update
    delegate.Forget();
  }
  // One pass whose render takes long enough for `updates` catch-up updates (1 to 4), with the
  // events arriving while it renders; returns the updates it ran.
  int BehindPass(int updates, const std::vector<ZuInputEvent>& burst) {
    const size_t before = delegate.got.size();
    host.onEvents = [&] {
      for (const ZuInputEvent& e : burst) Post(host, e);
    };
    // The previous pass left the next update about 1/60 s ahead.
    const double renderTime = updates / 60.0 + 0.005;
    delegate.render = [&] { host.AdvanceTime(renderTime); };
    host.LoopPass();
    host.onEvents = nullptr;
    delegate.render = nullptr;
    return static_cast<int>(delegate.got.size() - before);
  }
  // Passes that keep up (one update each) until the queue is empty and one more has run.
  void KeepUpUntilEmpty() {
    for (int i = 0; i < 100 && host.QueuedEvents() > 0; ++i) host.LoopPass();
    host.LoopPass();
  }
};

class EventQueueTest : public ::testing::Test {
 protected:
  Rig rig;
  ReplacingHost& host = rig.host;
  SeeingDelegate& delegate = rig.delegate;
};

TEST_F(EventQueueTest, BurstsSpreadOverTheUpdatesInTheOrderMadeHoweverFarBehind) {
  struct Case {
    const char* name;
    std::vector<ZuInputEvent> held;   // pressed in an earlier pass, still down
    std::vector<ZuInputEvent> burst;  // all arriving within one pass
    std::vector<std::string> got;     // what each update from that pass on is handed
    std::vector<std::string> seen;    // what each of them reads as held
  };
  const Case cases[] = {
      {"the same key three times",
       {},
       {Down(KEY_DOWN), Up(KEY_DOWN), Down(KEY_DOWN), Up(KEY_DOWN), Down(KEY_DOWN), Up(KEY_DOWN)},
       // A tap is read as held for its update; the next one shows the key let go, so the
       // game's press locks open before the next press.
       {"v40 ^40", "", "v40 ^40", "", "v40 ^40", ""},
       {"40", "", "40", "", "40", ""}},
      {"two keys in a fixed order",
       {},
       {Down(KEY_RIGHT), Up(KEY_RIGHT), Down(KEY_UP), Up(KEY_UP)},
       {"v39 ^39", "", "v38 ^38", ""},
       {"39", "", "38", ""}},
      {"two keys pressed together, let go in the order pressed",
       {},
       {Down(KEY_RIGHT), Down(KEY_UP), Up(KEY_RIGHT), Up(KEY_UP)},
       {"v39", "v38 ^39 ^38", ""},
       {"39", "38", ""}},
      {"a held key let go and pressed again",
       {Down(KEY_DOWN)},
       {Up(KEY_DOWN), Down(KEY_DOWN), Up(KEY_DOWN)},
       {"^40", "v40 ^40", ""},
       {"", "40", ""}},
      {"press, release and press of a mouse button, moved in between",
       {},
       {Mouse(ZuGameEvent::MouseDown, 10, 10), Mouse(ZuGameEvent::MouseUp, 10, 10),
        Mouse(ZuGameEvent::MouseMove, 30, 40), Mouse(ZuGameEvent::MouseDown, 30, 40),
        Mouse(ZuGameEvent::MouseUp, 30, 40)},
       // The first click is read where it was made, not where the pointer went next.
       {"vL ^L", "m30,40", "vL ^L", ""},
       {"1", "", "1", ""}},
      {"a held key with taps of another, the held one repeating",
       {Down(KEY_RIGHT)},
       {Down(KEY_UP), Down(KEY_RIGHT), Up(KEY_UP), Down(KEY_RIGHT), Down(KEY_UP), Up(KEY_UP)},
       {"v38 v39 ^38 v39", "", "v38 ^38", ""},
       {"38 39", "39", "38 39", "39"}},
      {"a touch tapped twice while the mouse moves",
       {},
       {Touch(ZuGameEvent::TouchDown, 1, 5, 5), Touch(ZuGameEvent::TouchUp, 1, 5, 5),
        Mouse(ZuGameEvent::MouseMove, 7, 8), Touch(ZuGameEvent::TouchDown, 1, 6, 6),
        Touch(ZuGameEvent::TouchUp, 1, 6, 6)},
       {"vT1 ^T1 m7,8", "", "vT1 ^T1", ""},
       {"385", "", "385", ""}},
  };
  for (const Case& c : cases) {
    for (int updates : {1, 2, 4}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << updates << " updates in the pass");
      Rig r;
      for (const ZuInputEvent& e : c.held) Post(r.host, e);
      r.host.LoopPass();
      r.delegate.Forget();

      EXPECT_EQ(r.BehindPass(updates, c.burst), updates);
      r.KeepUpUntilEmpty();
      // Updates after the expected ones (the rest of a pass of four) get nothing and read
      // what the last one read.
      std::vector<std::string> got = c.got, seen = c.seen;
      got.resize(std::max(got.size(), r.delegate.got.size()));
      seen.resize(std::max(seen.size(), r.delegate.held.size()), c.seen.back());
      EXPECT_EQ(r.delegate.got, got);
      EXPECT_EQ(r.delegate.held, seen);
    }
  }
}

TEST_F(EventQueueTest, APressArrivingBetweenUpdatesIsNotDelayedWhenTheGameKeepsUp) {
  for (int i = 0; i < 3; ++i) {
    host.onEvents = [&] {
      host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_UP);
      host.PostKeyEvent(ZuGameEvent::KeyUp, KEY_UP);
    };
    host.LoopPass();
    host.onEvents = nullptr;
    host.LoopPass();
    host.LoopPass();
  }
  const std::vector<std::string> expected = {"v38 ^38", "", "", "v38 ^38", "", "", "v38 ^38", "", ""};
  EXPECT_EQ(delegate.got, expected);
  EXPECT_EQ(host.QueuedEvents(), 0);
}

TEST_F(EventQueueTest, AtRateZeroEachPassHandsOverAsOneUpdate) {
  host.SetUpdateRate(0);
  host.onEvents = [&] {
    for (int i = 0; i < 2; ++i) {
      host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_DOWN);
      host.PostKeyEvent(ZuGameEvent::KeyUp, KEY_DOWN);
    }
  };
  host.LoopPass();
  host.onEvents = nullptr;
  for (int i = 0; i < 3; ++i) host.LoopPass();
  const std::vector<std::string> expected = {"v40 ^40", "", "v40 ^40", ""};
  EXPECT_EQ(delegate.got, expected);
}

TEST_F(EventQueueTest, KeyCodesTheDeviceDoesNotKeepAreNeitherPressesNorReleases) {
  // A host may pass on whatever its window system reports; the device ignores such codes, and
  // they hold back no press.
  for (int code : {512, 100000, -1}) host.PostKeyEvent(ZuGameEvent::KeyDown, code);
  host.PostKeyEvent(ZuGameEvent::KeyUp, 512);
  host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_UP);
  host.PostTouchEvent(ZuGameEvent::TouchDown, 40, 1, 1);  // a finger the device does not track
  host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_RIGHT);
  host.LoopPass();
  ASSERT_EQ(delegate.got.size(), 1u);
  EXPECT_EQ(delegate.got[0], "v512 v100000 v-1 ^512 v38 vT40");  // the right arrow is the next press
  host.LoopPass();
  EXPECT_EQ(delegate.got[1], "v39");
}

TEST_F(EventQueueTest, KeysHeldInAReplacedWindowAreLetGoInTheirTurn) {
  // Handed over and held, its release still queued: let go at once, the queued release then
  // changes nothing.
  host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_UP);
  host.LoopPass();
  host.PostKeyEvent(ZuGameEvent::KeyUp, KEY_UP);
  host.ReleaseKeyOfOldWindow(KEY_UP);
  EXPECT_FALSE(delegate.in.KeyDown(KEY_UP));
  // Held and let go that way, then pressed again: a press like any other, so a press of
  // another key in the same pass waits behind it.
  host.onEvents = [&] {
    host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_UP);
    host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_RIGHT);
  };
  host.LoopPass();
  host.onEvents = nullptr;
  // The release made at once, then the queued one, which lets go of nothing and so holds back
  // no press.
  EXPECT_EQ(delegate.got.back(), "^38 ^38 v38");
  host.LoopPass();
  EXPECT_EQ(delegate.got.back(), "v39");
  // A press still queued: its release follows it instead of going first.
  host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_DOWN);
  host.ReleaseKeyOfOldWindow(KEY_DOWN);
  host.LoopPass();
  EXPECT_EQ(delegate.got.back(), "v40 ^40");
  EXPECT_FALSE(delegate.in.KeyDown(KEY_DOWN));
}

TEST_F(EventQueueTest, MovesOfOnePointerMergeAndNothingIsQueuedBeforeTheStart) {
  ZuHeadlessGame fresh;
  fresh.PostKeyEvent(ZuGameEvent::KeyDown, KEY_UP);
  EXPECT_EQ(fresh.QueuedEvents(), 0);

  host.SuspendGame();  // away from focus: the window is only hovered
  for (int i = 0; i < 5000; ++i) host.PostMouseEvent(ZuGameEvent::MouseMove, -1, i, i);
  host.PostTouchEvent(ZuGameEvent::TouchMove, 1, 3, 3);
  host.PostMouseEvent(ZuGameEvent::MouseMove, -1, 9, 9);
  EXPECT_EQ(host.QueuedEvents(), 3);
  host.ResumeGame();
  host.LoopPass();
  ASSERT_EQ(delegate.got.size(), 1u);
  EXPECT_EQ(delegate.got[0], "m4999,4999 t1@3,3 m9,9");
  EXPECT_EQ(delegate.at[0], "9,9");
}

TEST_F(EventQueueTest, AFullQueueHandsItsBacklogOverInOrderRatherThanLoseAny) {
  for (int i = 0; i < ZuEventQueue::kCapacity / 2; ++i) {
    host.PostKeyEvent(ZuGameEvent::KeyDown, 'A' + i % 26);
    host.PostKeyEvent(ZuGameEvent::KeyUp, 'A' + i % 26);
  }
  EXPECT_EQ(host.QueuedEvents(), ZuEventQueue::kCapacity);
  EXPECT_EQ(delegate.in.keyHitPut, 0);
  host.PostKeyEvent(ZuGameEvent::KeyDown, KEY_UP);  // one more than the queue holds
  EXPECT_EQ(host.QueuedEvents(), 1);                // the new press, behind the backlog
  EXPECT_EQ(delegate.in.keyHitPut, 33);  // the device counts what it can ...
  for (int key = 'A'; key <= 'Z'; ++key) EXPECT_FALSE(delegate.in.KeyDown(key)) << key;  // ... every release came
  EXPECT_FALSE(delegate.in.KeyDown(KEY_UP));
  host.LoopPass();
  EXPECT_TRUE(delegate.in.KeyDown(KEY_UP));
}

TEST_F(EventQueueTest, TheJournalRecordsEachEventAtTheUpdateThatSawIt) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("gorbulin_queue_" + std::to_string(getpid()) + ".jrnl")).string();
  std::string error;
  ASSERT_TRUE(journal::StartRecording(path, {}, &error)) << error;
  rig.BehindPass(4, {Down(KEY_DOWN), Up(KEY_DOWN), Down(KEY_DOWN), Up(KEY_DOWN), Down(KEY_RIGHT),
                 Mouse(ZuGameEvent::MouseDown, 3, 4), Up(KEY_RIGHT), Mouse(ZuGameEvent::MouseUp, 3, 4),
                 Mouse(ZuGameEvent::MouseMove, 9, 9)});
  rig.KeepUpUntilEmpty();
  const std::vector<std::string> recorded = delegate.got, recordedHeld = delegate.held;
  journal::Stop();  // the recording ends as a killed run's does: the replay plays it through
  ASSERT_GE(recorded.size(), 6u);
  EXPECT_EQ(recorded[4], "v39");  // the right arrow comes before the click that followed it

  ASSERT_TRUE(journal::StartReplay(path, nullptr, &error)) << error;
  ZuHeadlessGame replayHost;
  SeeingDelegate replayed;
  replayHost.SetDelegate(&replayed);
  replayHost.StartGame();
  EXPECT_EQ(journal::Play(replayHost, {}), journal::PlayResult::JournalEnded);
  journal::Stop();
  std::filesystem::remove(path);
  EXPECT_EQ(replayed.got, recorded);
  EXPECT_EQ(replayed.held, recordedHeld);
}

}  // namespace
