// input_test.cpp: key translation, the input device's key, character, pointer and touch
// state, and both joystick layouts through the headless host's fake joysticks.
#include <gtest/gtest.h>

#include "host/glfw_game.h"
#include "host/headless_game.h"
#include "host/input_device.h"

#include <GLFW/glfw3.h>

namespace {

// Checks GLFW key numbers against framework key codes. Left and right Shift both give 16, and left
// and right Control both give 17. The raw numbers 126 and 34 share the codes of the grave accent
// and the apostrophe. Keys without a code, and numbers outside the table such as 0, 31, 346 and
// 100000, give 0.
TEST(TransKey, MapsGlfwKeysToFrameworkCodes) {
  const struct {
    int glfw, code;
  } cases[] = {
      {GLFW_KEY_A, 65},          {GLFW_KEY_Z, 90},           {GLFW_KEY_0, 48},
      {GLFW_KEY_9, 57},          {GLFW_KEY_SPACE, 32},       {GLFW_KEY_ESCAPE, 27},
      {GLFW_KEY_ENTER, 13},      {GLFW_KEY_TAB, 9},          {GLFW_KEY_BACKSPACE, 8},
      {GLFW_KEY_LEFT, 37},       {GLFW_KEY_UP, 38},          {GLFW_KEY_RIGHT, 39},
      {GLFW_KEY_DOWN, 40},       {GLFW_KEY_PAGE_UP, 33},     {GLFW_KEY_PAGE_DOWN, 34},
      {GLFW_KEY_END, 35},        {GLFW_KEY_HOME, 36},        {GLFW_KEY_INSERT, 45},
      {GLFW_KEY_DELETE, 46},     {GLFW_KEY_KP_0, 96},        {GLFW_KEY_KP_9, 105},
      {GLFW_KEY_KP_MULTIPLY, 106}, {GLFW_KEY_KP_ADD, 107},   {GLFW_KEY_KP_SUBTRACT, 109},
      {GLFW_KEY_KP_DECIMAL, 110}, {GLFW_KEY_KP_DIVIDE, 111}, {GLFW_KEY_F1, 112},
      {GLFW_KEY_F4, 115},        {GLFW_KEY_F11, 122},        {GLFW_KEY_F12, 123},
      {GLFW_KEY_SEMICOLON, 186}, {GLFW_KEY_EQUAL, 187},      {GLFW_KEY_COMMA, 188},
      {GLFW_KEY_MINUS, 189},     {GLFW_KEY_PERIOD, 190},     {GLFW_KEY_SLASH, 191},
      {GLFW_KEY_GRAVE_ACCENT, 192}, {126, 192},              {GLFW_KEY_LEFT_BRACKET, 219},
      {GLFW_KEY_BACKSLASH, 220}, {GLFW_KEY_RIGHT_BRACKET, 221}, {GLFW_KEY_APOSTROPHE, 222},
      {34, 222},                 {GLFW_KEY_LEFT_SHIFT, 16},  {GLFW_KEY_RIGHT_SHIFT, 16},
      {GLFW_KEY_LEFT_CONTROL, 17}, {GLFW_KEY_RIGHT_CONTROL, 17},
      // Keys without a framework code.
      {GLFW_KEY_KP_ENTER, 0},    {GLFW_KEY_KP_EQUAL, 0},     {GLFW_KEY_LEFT_ALT, 0},
      {GLFW_KEY_RIGHT_SUPER, 0}, {GLFW_KEY_CAPS_LOCK, 0},    {GLFW_KEY_NUM_LOCK, 0},
      {GLFW_KEY_SCROLL_LOCK, 0}, {GLFW_KEY_PRINT_SCREEN, 0}, {GLFW_KEY_PAUSE, 0},
      {GLFW_KEY_MENU, 0},        {GLFW_KEY_F13, 0},          {GLFW_KEY_F25, 0},
      {GLFW_KEY_WORLD_1, 0},     {GLFW_KEY_WORLD_2, 0},      {GLFW_KEY_UNKNOWN, 0},
      {0, 0},                    {31, 0},                    {346, 0},
      {100000, 0},
  };
  // The GLFW number goes into the failure message, so a failing row can be told apart from the
  // other rows.
  for (const auto& c : cases) EXPECT_EQ(TransKey(c.glfw), c.code) << "GLFW key " << c.glfw;
}

// Editing keys give their ASCII control characters, and Delete gives 127. Navigation keys give
// 0x10000 plus their key code, so KEY_LEFT (37) gives 0x10025. Letters, Space and F1 give 0,
// because their characters come from character events instead.
TEST(KeyToChar, GivesControlAndEditingCharacters) {
  const struct {
    int key, chr;
  } cases[] = {{KEY_BACKSPACE, 8}, {KEY_TAB, 9},          {KEY_ENTER, 13},
               {KEY_ESCAPE, 27},   {KEY_DELETE, 127},     {KEY_LEFT, 0x10000 + 37},
               {KEY_PAGEUP, 0x10000 + 33}, {KEY_DOWN, 0x10000 + 40}, {KEY_INSERT, 0x10000 + 45},
               {65, 0},            {KEY_SPACE, 0},        {KEY_F1, 0}};
  for (const auto& c : cases) EXPECT_EQ(KeyToChar(c.key), c.chr) << "key " << c.key;
}

// Traced from the table: with no monitors the result is -1, and with one monitor it is 0 for
// either flag value. Index 1 comes only with two or more monitors and flags 65; with flags 1 it
// stays at 0.
TEST(FullscreenMonitorIndex, SecondMonitorOnlyWhenPresentAndNoneWithoutMonitors) {
  const struct {
    int count, flags, index;
  } cases[] = {{0, 1, -1}, {0, 65, -1}, {1, 1, 0}, {1, 65, 0}, {2, 1, 0}, {2, 65, 1}, {3, 65, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(FullscreenMonitorIndex(c.count, c.flags), c.index) << c.count << " " << c.flags;
  }
}

// --- GLFW callbacks (called directly: no window needed for these) ---

// A GLFW host whose window and framebuffer sizes a test sets, as on a scaled desktop.
class ScaledHost : public ZuGlfwGame {
 public:
  // The callbacks accept a null window, so the sizes are set without creating a window. The window
  // size goes first, then the framebuffer size; the pointer scale comes from the two together.
  ScaledHost(int windowW, int windowH, int framebufferW, int framebufferH) {
    OnWindowSize(nullptr, windowW, windowH);
    OnFramebufferSize(nullptr, framebufferW, framebufferH);
  }
};

// Keeps its own InputDevice, so the tests can read the key and pointer state that the host handed
// over.
class ForwardingDelegate : public ZuGameDelegate {
 public:
  InputDevice in;
  void KeyEvent(int event, int data) override { in.KeyEvent(event, data); }
  void MouseEvent(int event, int data, float x, float y) override {
    in.MouseEvent(event, data, x, y);
  }
};

// The six queued events are traced as follows. The Left press and the Left repeat each queue a key
// event and a character event. Keypad Enter queues nothing. The A press queues one key event, and
// OnChar queues one character event.
TEST(GlfwCallbacks, KeysBecomeKeyAndCharacterEventsHandedOverBeforeEachUpdate) {
  ScaledHost host(640, 480, 640, 480);
  ForwardingDelegate delegate;
  host.SetDelegate(&delegate);
  ZuGlfwGame::OnKey(nullptr, GLFW_KEY_LEFT, 0, GLFW_PRESS, 0);
  // Before StartGame, OnKey drops the event instead of queueing it, so the count stays 0.
  EXPECT_EQ(host.QueuedEvents(), 0);  // nothing is recorded before the game starts
  host.StartGame();

  ZuGlfwGame::OnKey(nullptr, GLFW_KEY_LEFT, 0, GLFW_PRESS, 0);
  ZuGlfwGame::OnKey(nullptr, GLFW_KEY_LEFT, 0, GLFW_REPEAT, 0);
  ZuGlfwGame::OnKey(nullptr, GLFW_KEY_KP_ENTER, 0, GLFW_PRESS, 0);
  ZuGlfwGame::OnKey(nullptr, GLFW_KEY_A, 0, GLFW_PRESS, 0);
  ZuGlfwGame::OnChar(nullptr, 'a');
  EXPECT_FALSE(delegate.in.KeyDown(KEY_LEFT));  // queued until the loop hands it over
  EXPECT_EQ(host.QueuedEvents(), 6);            // keypad Enter has no code

  // This first hand-over delivers only the Left press and its repeat. The A press and its
  // character wait for the next hand-over, which is why keyHitPut reads 1.
  host.HandOverEvents();
  EXPECT_EQ(delegate.in.KeyHit(KEY_LEFT), 1);  // a repeat adds no hit ...
  EXPECT_EQ(delegate.in.GetChar(), 0x10000 + KEY_LEFT);
  EXPECT_EQ(delegate.in.GetChar(), 0x10000 + KEY_LEFT);  // ... but does add the character
  EXPECT_EQ(delegate.in.GetChar(), 0);  // A is another press: it goes to the next update
  // keyHitPut counts the hits recorded since the last EndUpdate.
  EXPECT_EQ(delegate.in.keyHitPut, 1);
  delegate.in.EndUpdate();

  host.HandOverEvents();
  EXPECT_EQ(delegate.in.KeyHit('A'), 1);
  EXPECT_EQ(delegate.in.GetChar(), 'a');  // letters give their character through OnChar only
  delegate.in.EndUpdate();
  // A release queued after the hand-overs arrives at the following hand-over, and that hand-over
  // leaves the queue empty.
  ZuGlfwGame::OnKey(nullptr, GLFW_KEY_LEFT, 0, GLFW_RELEASE, 0);
  host.HandOverEvents();
  EXPECT_FALSE(delegate.in.KeyDown(KEY_LEFT));
  EXPECT_EQ(host.QueuedEvents(), 0);
}

// The window is 640x480 and the framebuffer 1280x960, so the cursor is scaled by 2. The position
// (100.5, 50) reads as (201, 100).
TEST(GlfwCallbacks, PointerIsReportedInFramebufferPixels) {
  ScaledHost host(640, 480, 1280, 960);  // a desktop scaled by 2
  ForwardingDelegate delegate;
  host.SetDelegate(&delegate);
  host.StartGame();
  EXPECT_EQ(host.GetDeviceWidth(), 1280);
  EXPECT_EQ(host.GetDeviceHeight(), 960);
  ZuGlfwGame::OnCursorPos(nullptr, 100.5, 50);
  host.HandOverEvents();
  EXPECT_EQ(delegate.in.MouseX(), 201);
  EXPECT_EQ(delegate.in.MouseY(), 100);
  // After the resize to a window of 800x600 and a framebuffer of 1600x1200, the scale is still 2.
  // The cursor at (800, 600) reads as (1600, 1200).
  ZuGlfwGame::OnWindowSize(nullptr, 800, 600);  // resized: the framebuffer follows
  ZuGlfwGame::OnFramebufferSize(nullptr, 1600, 1200);
  ZuGlfwGame::OnCursorPos(nullptr, 800, 600);
  host.HandOverEvents();
  EXPECT_EQ(delegate.in.MouseX(), 1600);
  EXPECT_EQ(delegate.in.MouseY(), 1200);
}

// --- Input device ---

TEST(InputDevice, HeldKeyCountsOneHitAndStaysDown) {
  // A KeyDown for a key that is already down adds no hit. EndUpdate clears the hits but leaves the
  // key down until its KeyUp.
  InputDevice in;
  in.KeyEvent(ZuGameEvent::KeyDown, 65);
  in.KeyEvent(ZuGameEvent::KeyDown, 65);  // key repeat
  EXPECT_EQ(in.KeyHit(65), 1);
  EXPECT_TRUE(in.KeyDown(65));
  in.EndUpdate();
  EXPECT_EQ(in.KeyHit(65), 0);
  EXPECT_TRUE(in.KeyDown(65));
  in.KeyEvent(ZuGameEvent::KeyUp, 65);
  EXPECT_FALSE(in.KeyDown(65));
}

// Each full press and release counts as its own hit, so two taps before an update give 2, while
// KeyDown ends false.
TEST(InputDevice, TwoPressesBetweenUpdatesCountTwo) {
  InputDevice in;
  for (int i = 0; i < 2; ++i) {
    in.KeyEvent(ZuGameEvent::KeyDown, KEY_SPACE);
    in.KeyEvent(ZuGameEvent::KeyUp, KEY_SPACE);
  }
  EXPECT_EQ(in.KeyHit(KEY_SPACE), 2);
  EXPECT_FALSE(in.KeyDown(KEY_SPACE));
}

TEST(InputDevice, APressSinceTheLastUpdateReadsAsHeldForThatUpdateOnly) {
  // The press and release actions are captureless lambdas held as function pointers, so one loop
  // body can test a key, a click and a touch alike.
  struct Case {
    const char* name;
    int key;  // what KeyHeld is asked about
    void (*press)(InputDevice&);
    void (*release)(InputDevice&);
  };
  const Case cases[] = {
      {"key", KEY_DOWN, [](InputDevice& in) { in.KeyEvent(ZuGameEvent::KeyDown, KEY_DOWN); },
       [](InputDevice& in) { in.KeyEvent(ZuGameEvent::KeyUp, KEY_DOWN); }},
      {"click, read as the first touch", KEY_TOUCH0, [](InputDevice& in) { in.MouseEvent(ZuGameEvent::MouseDown, 0, 3, 4); },
       [](InputDevice& in) { in.MouseEvent(ZuGameEvent::MouseUp, 0, 3, 4); }},
      {"second touch", KEY_TOUCH0 + 1, [](InputDevice& in) { in.TouchEvent(ZuGameEvent::TouchDown, 1, 3, 4); },
       [](InputDevice& in) { in.TouchEvent(ZuGameEvent::TouchUp, 1, 3, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputDevice in;
    // A tap: pressed and let go between two updates.
    c.press(in);
    // After a press and a release within one update, KeyHeld still reads true because of the
    // pending hit. EndUpdate removes that hit.
    c.release(in);
    EXPECT_FALSE(in.KeyDown(c.key));
    EXPECT_TRUE(in.KeyHeld(c.key));
    in.EndUpdate();
    EXPECT_FALSE(in.KeyHeld(c.key));  // for that one update only

    // Held across updates: the same as KeyDown, and let go it reads up at once.
    c.press(in);
    // While the key is held, KeyHeld stays true across every EndUpdate even though the hit was
    // cleared after the first one.
    for (int update = 0; update < 3; ++update) {
      EXPECT_TRUE(in.KeyHeld(c.key)) << update;
      in.EndUpdate();
    }
    // The hit was cleared updates ago, so the release makes KeyHeld read false at once.
    c.release(in);
    EXPECT_FALSE(in.KeyHeld(c.key));
  }
  // Codes 0, -1 and 512 read false; 0 reads false even though KeyEvent accepts it, as the later
  // test shows.
  InputDevice in;
  EXPECT_FALSE(in.KeyHeld(0));
  EXPECT_FALSE(in.KeyHeld(-1));
  EXPECT_FALSE(in.KeyHeld(512));
}

// A left click (data 0) sets both KEY_LMB and KEY_TOUCH0, with a hit on each, and copies its
// position to touch 0.
TEST(InputDevice, LeftClickMirrorsTheFirstTouch) {
  InputDevice in;
  in.MouseEvent(ZuGameEvent::MouseDown, 0, 12.5f, 40);
  EXPECT_TRUE(in.KeyDown(KEY_LMB));
  EXPECT_TRUE(in.KeyDown(KEY_TOUCH0));
  EXPECT_EQ(in.KeyHit(KEY_LMB), 1);
  EXPECT_EQ(in.KeyHit(KEY_TOUCH0), 1);
  EXPECT_EQ(in.MouseX(), 12.5f);
  EXPECT_EQ(in.MouseY(), 40);
  EXPECT_EQ(in.TouchX(0), 12.5f);
  EXPECT_EQ(in.TouchY(0), 40);

  // MouseUp clears both keys but keeps the position the press set.
  in.MouseEvent(ZuGameEvent::MouseUp, 0, 99, 99);  // a release does not move the pointer
  EXPECT_FALSE(in.KeyDown(KEY_LMB));
  EXPECT_FALSE(in.KeyDown(KEY_TOUCH0));
  EXPECT_EQ(in.MouseX(), 12.5f);

  // Data 1 is the right button, which sets KEY_RMB only and leaves touch 0 up.
  in.MouseEvent(ZuGameEvent::MouseDown, 1, 5, 6);  // right button: no touch
  EXPECT_TRUE(in.KeyDown(KEY_RMB));
  EXPECT_FALSE(in.KeyDown(KEY_TOUCH0));

  // A move of touch 0 moves the mouse as well, while a move of touch 3 changes only touch 3's own
  // position.
  in.TouchEvent(ZuGameEvent::TouchMove, 0, 7, 8);
  EXPECT_EQ(in.MouseX(), 7);
  in.TouchEvent(ZuGameEvent::TouchMove, 3, 70, 80);
  EXPECT_EQ(in.TouchX(3), 70);
  EXPECT_EQ(in.MouseX(), 7);
  in.TouchEvent(ZuGameEvent::TouchDown, 0, 1, 1);
  EXPECT_TRUE(in.KeyDown(KEY_LMB));
}

// Forty presses go to keys 100 to 139, but only 33 hits are recorded. Keys 100 to 132 get a hit,
// and keys from 133 on get none, yet every key still goes down. EndUpdate then clears all hits.
TEST(InputDevice, HitsBeyondTheQueueAreNotCountedButKeysGoDown) {
  InputDevice in;
  for (int key = 100; key < 140; ++key) in.KeyEvent(ZuGameEvent::KeyDown, key);
  EXPECT_EQ(in.keyHitPut, 33);
  EXPECT_EQ(in.KeyHit(132), 1);
  EXPECT_EQ(in.KeyHit(133), 0);
  EXPECT_TRUE(in.KeyDown(139));
  in.EndUpdate();
  for (int key = 100; key < 140; ++key) EXPECT_EQ(in.KeyHit(key), 0);
}

// Of 40 characters, GetChar returns the first 32 in order and then 0. EndUpdate empties the queue,
// and a code above 0xFF such as 0x20AC passes through unchanged.
TEST(InputDevice, CharacterQueueKeepsThirtyTwoPerUpdate) {
  InputDevice in;
  for (int c = 0; c < 40; ++c) in.KeyEvent(ZuGameEvent::KeyChar, 'a' + c);
  int got = 0;
  for (int c; (c = in.GetChar()) != 0; ++got) EXPECT_EQ(c, 'a' + got);
  EXPECT_EQ(got, 32);
  in.EndUpdate();
  EXPECT_EQ(in.GetChar(), 0);
  in.KeyEvent(ZuGameEvent::KeyChar, 0x20AC);
  EXPECT_EQ(in.GetChar(), 0x20AC);
}

// Key codes 512, -5 and 100000 and touch indices 32 and -1 leave no trace. Joystick reads such as
// JoyX(2, 0) and JoyY(0, 4) give 0.
TEST(InputDevice, OutOfRangeQueriesAndEventsAreHarmless) {
  InputDevice in;
  in.KeyEvent(ZuGameEvent::KeyDown, 0);
  in.KeyEvent(ZuGameEvent::KeyDown, 512);
  in.KeyEvent(ZuGameEvent::KeyDown, -5);
  in.KeyEvent(ZuGameEvent::KeyUp, 100000);
  in.TouchEvent(ZuGameEvent::TouchDown, 32, 1, 1);
  in.TouchEvent(ZuGameEvent::TouchMove, -1, 1, 1);
  EXPECT_FALSE(in.KeyDown(0));
  EXPECT_FALSE(in.KeyDown(512));
  EXPECT_EQ(in.KeyHit(-1), 0);
  EXPECT_EQ(in.TouchX(32), 0);
  EXPECT_EQ(in.TouchY(-1), 0);
  EXPECT_EQ(in.JoyX(2, 0), 0);
  EXPECT_EQ(in.JoyY(0, 4), 0);
  // The single hit comes from key 0.
  EXPECT_EQ(in.keyHitPut, 1);  // key 0 is inside the table (though never readable); no other
}

// MotionAccel stores its three values as given, without scaling.
TEST(InputDevice, MotionStoresAcceleration) {
  InputDevice in;
  in.MotionEvent(ZuGameEvent::MotionAccel, 0, 0.5f, -1, 9.8f);
  EXPECT_EQ(in.accelX, 0.5f);
  EXPECT_EQ(in.accelY, -1);
  EXPECT_EQ(in.accelZ, 9.8f);
}

// --- Joysticks through the headless host ---

class JoystickTest : public ::testing::Test {
 protected:
  // Installs the shared device so the input:: free functions read it. TearDown clears it so that
  // no later test sees a device from a finished one.
  void SetUp() override { input::SetInputDevice(in); }
  void TearDown() override { input::SetInputDevice(nullptr); }
  // Marks the fake joystick in slot id as present, with every axis and button at rest. The
  // returned reference lets a test change the pad before the next BeginUpdate.
  ZuHeadlessGame::FakeJoystick& Pad(int id, int axes, int buttons) {
    auto& pad = host.fakeJoysticks[id];
    pad.present = true;
    pad.axes.assign(axes, 0.0f);
    pad.buttons.assign(buttons, 0);
    return pad;
  }
  ZuHeadlessGame host;
  std::shared_ptr<InputDevice> in = std::make_shared<InputDevice>();
};

// With no fake joystick present, a count with rescan gives 0 and every read gives its rest value.
TEST_F(JoystickTest, NoJoystickReadsNothing) {
  in->BeginUpdate();
  EXPECT_EQ(host.CountJoysticks(true), 0);
  EXPECT_EQ(input::JoyX(0, 0), 0);
  EXPECT_FALSE(input::JoyDown(0, 0));
}

// padButtonFor[b] is the GLFW button behind framework button b, so framework button 8 is GLFW
// button 13. Each pass presses one GLFW button and expects exactly framework button b of the 32 to
// be down, with one hit.
TEST_F(JoystickTest, PadWithFiveAxesAndFourteenButtons) {
  auto& pad = Pad(3, 5, 14);  // the only joystick, at id 3, is unit 0
  pad.axes = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  const int padButtonFor[14] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 10, 11, 12, 8, 9};
  for (int b = 0; b < 14; ++b) {
    pad.buttons.assign(14, 0);
    pad.buttons[padButtonFor[b]] = 1;
    in->BeginUpdate();
    for (int other = 0; other < 32; ++other) {
      EXPECT_EQ(input::JoyDown(other, 0), other == b) << "pressed " << b << ", read " << other;
    }
    EXPECT_EQ(in->KeyHit(KEY_JOY0 + b), 1);
    in->EndUpdate();
  }
  // Units are numbered over the present joysticks in slot order, so slot 3 is unit 0.
  EXPECT_EQ(host.CountJoysticks(false), 1);
  // Traced from the axes 0.1 to 0.5: stick 0 reads X from axis 0, negated Y from axis 1 and Z from
  // axis 2. Stick 1 reads X from axis 4, negated Y from axis 3 and negated Z from axis 2.
  EXPECT_FLOAT_EQ(input::JoyX(0, 0), 0.1f);
  EXPECT_FLOAT_EQ(input::JoyY(0, 0), -0.2f);
  EXPECT_FLOAT_EQ(in->JoyZ(0, 0), 0.3f);
  EXPECT_FLOAT_EQ(input::JoyX(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(input::JoyY(1, 0), -0.4f);
  EXPECT_FLOAT_EQ(in->JoyZ(1, 0), -0.3f);
}

// Slot 0 comes first and becomes unit 0, so the device in slot 5 is unit 1.
TEST_F(JoystickTest, OtherDeviceWithDigitalTriggers) {
  Pad(0, 1, 1);  // unit 0: a tiny device
  auto& pad = Pad(5, 6, 16);  // unit 1
  pad.axes = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  // otherButtonFor maps framework button b to a GLFW button. GLFW buttons 6 and 7 appear in no
  // entry.
  const int otherButtonFor[14] = {1, 2, 0, 3, 4, 5, 8, 9, 15, 12, 13, 14, 10, 11};
  for (int b = 0; b < 14; ++b) {
    pad.buttons.assign(16, 0);
    pad.buttons[otherButtonFor[b]] = 1;
    in->BeginUpdate();
    for (int other = 0; other < 32; ++other) EXPECT_EQ(input::JoyDown(other, 1), other == b);
    in->EndUpdate();
  }
  // Pressing GLFW button 6 makes stick 0's Z read 1 while stick 1's Z stays 0. On this layout
  // stick 0's Y is not negated (0.2), while stick 1's Y is (-0.4).
  pad.buttons.assign(16, 0);
  pad.buttons[6] = 1;
  in->BeginUpdate();
  EXPECT_FLOAT_EQ(input::JoyX(0, 1), 0.1f);
  EXPECT_FLOAT_EQ(input::JoyY(0, 1), 0.2f);
  EXPECT_FLOAT_EQ(in->JoyZ(0, 1), 1);
  EXPECT_FLOAT_EQ(input::JoyX(1, 1), 0.3f);
  EXPECT_FLOAT_EQ(input::JoyY(1, 1), -0.4f);
  EXPECT_FLOAT_EQ(in->JoyZ(1, 1), 0);
  // Framework button 13 is GLFW button 11 in otherButtonFor, and only GLFW button 6 is down.
  EXPECT_FALSE(input::JoyDown(13, 1));  // GLFW button 11: not pressed
}

// This device reads with the same button order as otherButtonFor's first three entries. Axes and
// buttons that the device lacks read as 0 and up.
TEST_F(JoystickTest, MissingAxesAndButtonsReadAsRest) {
  auto& pad = Pad(0, 1, 3);
  pad.axes = {0.7f};
  pad.buttons = {1, 1, 1};
  in->BeginUpdate();
  EXPECT_FLOAT_EQ(input::JoyX(0, 0), 0.7f);
  EXPECT_FLOAT_EQ(input::JoyY(0, 0), 0);
  EXPECT_FLOAT_EQ(input::JoyY(1, 0), 0);
  EXPECT_FLOAT_EQ(in->JoyZ(1, 0), 0);
  // GLFW buttons 0, 1, 2 are framework buttons 2, 0, 1; nothing else is pressed.
  for (int b = 0; b < 32; ++b) EXPECT_EQ(input::JoyDown(b, 0), b < 3) << b;
}

// A button still held at the next BeginUpdate adds no second hit. It reads up at the first
// BeginUpdate after it is released.
TEST_F(JoystickTest, ReleasedButtonGoesUpAndFurtherUnitsAreNotPolled) {
  auto& pad = Pad(2, 5, 14);
  pad.buttons[0] = 1;
  in->BeginUpdate();
  EXPECT_TRUE(input::JoyDown(0, 0));
  in->EndUpdate();
  // The hit from the first update was cleared by EndUpdate, and holding the button adds none.
  in->BeginUpdate();  // still held: no second hit
  EXPECT_EQ(input::KeyHit(KEY_JOY0), 0);
  pad.buttons[0] = 0;
  in->BeginUpdate();
  EXPECT_FALSE(input::JoyDown(0, 0));

  // Joysticks plugged in after the first scan are not seen until a rescan.
  Pad(9, 5, 14).buttons[0] = 1;
  // The pad added in slot 9 is not polled, because only the joysticks found by the last scan are
  // read.
  in->BeginUpdate();
  EXPECT_FALSE(input::JoyDown(0, 1));
  // CountJoysticks(true) rescans and finds both pads, so from the next BeginUpdate on the new pad
  // is unit 1.
  EXPECT_EQ(host.CountJoysticks(true), 2);
  in->BeginUpdate();
  EXPECT_TRUE(input::JoyDown(0, 1));
}

}  // namespace
