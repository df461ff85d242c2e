// gamepad_test.cpp: joysticks with a gamepad mapping, and joysticks plugged in and pulled out
// while the game runs, through the headless host's fake joysticks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/headless_game.h"
#include "host/input_device.h"
#include "host/joystick.h"

namespace {

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override { input::SetInputDevice(in); }
  void TearDown() override { input::SetInputDevice(nullptr); }
  // A present-day pad: 6 axes, 11 buttons and a hat as raw input, and a gamepad mapping.
  ZuHeadlessGame::FakeJoystick& Gamepad(int id) {
    auto& pad = host.fakeJoysticks[id];
    pad.present = true;
    pad.axes.assign(6, 0.0f);
    pad.buttons.assign(15, 0);  // 11 buttons and the hat's four directions
    pad.gamepad = true;
    return pad;
  }
  void Update() {
    in->EndUpdate();
    in->BeginUpdate();
  }
  bool Down(int button, int unit = 0) { return input::JoyDown(button, unit); }
  ZuHeadlessGame host;
  std::shared_ptr<InputDevice> in = std::make_shared<InputDevice>();
};

TEST_F(GamepadTest, EveryButtonOfAMappedPadMeansWhatThePadLayoutMeans) {
  auto& pad = Gamepad(2);
  struct Case {
    int padButton;
    int framework;  // -1: not mapped
  };
  const Case cases[] = {
      {kPadA, 0},          {kPadB, 1},           {kPadX, 2},           {kPadY, 3},
      {kPadLeftBumper, 4}, {kPadRightBumper, 5}, {kPadBack, 6},        {kPadStart, 7},
      {kPadDpadLeft, 8},   {kPadDpadUp, 9},      {kPadDpadRight, 10},  {kPadDpadDown, 11},
      {kPadLeftThumb, 12}, {kPadRightThumb, 13}, {kPadGuide, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("gamepad button " + std::to_string(c.padButton));
    pad.padButtons.fill(0);
    pad.padButtons[c.padButton] = 1;
    Update();
    for (int b = 0; b < 32; ++b) EXPECT_EQ(Down(b), b == c.framework) << b;
    if (c.framework >= 0) {
      EXPECT_EQ(in->KeyHit(KEY_JOY0 + c.framework), 1);
    }
  }
}

TEST_F(GamepadTest, SticksAndTriggersOfAMappedPad) {
  auto& pad = Gamepad(0);
  pad.padAxes = {0.25f, -1.0f, -0.5f, 0.75f, -1.0f, -1.0f};  // left stick pushed up, triggers resting
  Update();
  EXPECT_FLOAT_EQ(input::JoyX(0, 0), 0.25f);
  EXPECT_FLOAT_EQ(input::JoyY(0, 0), -1.0f);  // up is negative, as for every other device
  EXPECT_FLOAT_EQ(input::JoyX(1, 0), -0.5f);
  EXPECT_FLOAT_EQ(input::JoyY(1, 0), 0.75f);
  EXPECT_FLOAT_EQ(in->JoyZ(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(in->JoyZ(1, 0), 0.0f);
  pad.padAxes[kPadLeftTrigger] = 1.0f;
  pad.padAxes[kPadRightTrigger] = 0.0f;
  Update();
  EXPECT_FLOAT_EQ(in->JoyZ(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(in->JoyZ(1, 0), 0.5f);
}

TEST_F(GamepadTest, UnmappedPadsKeepTheirRawLayouts) {
  // The same present-day pad without a mapping falls into the layout with digital triggers;
  // a 5-axis, 14-button one into the analogue-trigger layout.
  auto& other = host.fakeJoysticks[0];
  other.present = true;
  other.axes = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  other.buttons.assign(15, 0);
  other.buttons[1] = 1;  // framework button 0 in that layout
  other.padButtons[kPadB] = 1;  // ignored: no mapping
  auto& x = host.fakeJoysticks[1];
  x.present = true;
  x.axes = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  x.buttons.assign(14, 0);
  x.buttons[13] = 1;  // framework button 8 in that layout
  Update();
  EXPECT_TRUE(Down(0, 0));
  EXPECT_FALSE(Down(1, 0));
  EXPECT_FLOAT_EQ(input::JoyY(0, 0), 0.2f);
  EXPECT_TRUE(Down(8, 1));
  EXPECT_FLOAT_EQ(input::JoyY(0, 1), -0.2f);
  EXPECT_FLOAT_EQ(in->JoyZ(1, 1), -0.3f);
}

TEST_F(GamepadTest, PadPluggedInIsFoundAndPadPulledOutReleasesEverything) {
  Update();
  EXPECT_EQ(host.CountJoysticks(false), 0);

  // Plugged in while running: found at the next poll after the connection event.
  auto& pad = Gamepad(4);
  pad.padButtons[kPadA] = 1;
  pad.padButtons[kPadDpadLeft] = 1;
  pad.padAxes[kPadLeftX] = -1.0f;
  pad.padAxes[kPadRightTrigger] = 1.0f;
  host.JoystickConnectionChanged();
  Update();
  EXPECT_EQ(host.CountJoysticks(false), 1);
  EXPECT_TRUE(Down(0));
  EXPECT_TRUE(Down(8));
  EXPECT_FLOAT_EQ(input::JoyX(0, 0), -1.0f);
  EXPECT_FLOAT_EQ(in->JoyZ(1, 0), 1.0f);

  // Pulled out while held: released at the very next poll, with or without the event yet.
  pad.present = false;
  Update();
  for (int b = 0; b < 32; ++b) EXPECT_FALSE(Down(b)) << b;
  EXPECT_FLOAT_EQ(input::JoyX(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(in->JoyZ(1, 0), 0.0f);
  host.JoystickConnectionChanged();
  Update();
  EXPECT_EQ(host.CountJoysticks(false), 0);
  for (int b = 0; b < 32; ++b) EXPECT_FALSE(Down(b)) << b;
}

TEST_F(GamepadTest, UnitsMoveUpWhenAnEarlierPadIsPulledOut) {
  auto& first = Gamepad(0);
  auto& second = Gamepad(1);
  second.padButtons[kPadStart] = 1;
  Update();
  EXPECT_TRUE(Down(7, 1));
  first.present = false;
  host.JoystickConnectionChanged();
  Update();
  EXPECT_TRUE(Down(7, 0));   // the remaining pad is unit 0 now
  EXPECT_FALSE(Down(7, 1));  // and nothing of it stays held on its old unit
  for (int b = 0; b < 32; ++b) EXPECT_FALSE(Down(b, 1));
}

}  // namespace

// A browser's pad with the standard mapping reads as the desktop's gamepad: its buttons in the
// gamepad state's order, its triggers' travel 0..1 as -1..1, and what it does not report
// released and centred.
TEST(StandardGamepad, BrowserPadsReadAsTheDesktopsGamepadState) {
  double axes[4] = {0.5, -0.25, -1, 1};
  double values[17] = {};
  bool pressed[17] = {};
  values[6] = 1;    // left trigger fully in
  values[7] = 0.25;  // right trigger a quarter in
  pressed[0] = true;    // A
  pressed[9] = true;    // start
  pressed[14] = true;   // d-pad left
  values[3] = 0.6;      // Y, an analogue button past half its travel
  float padAxes[kPadAxes];
  unsigned char padButtons[kPadButtons];
  StandardGamepadState(axes, 4, values, pressed, 17, padAxes, padButtons);
  EXPECT_EQ(padAxes[kPadLeftX], 0.5f);
  EXPECT_EQ(padAxes[kPadLeftY], -0.25f);
  EXPECT_EQ(padAxes[kPadRightX], -1.0f);
  EXPECT_EQ(padAxes[kPadRightY], 1.0f);
  EXPECT_EQ(padAxes[kPadLeftTrigger], 1.0f);
  EXPECT_EQ(padAxes[kPadRightTrigger], -0.5f);
  for (int b = 0; b < kPadButtons; ++b) {
    SCOPED_TRACE(b);
    const bool down = b == kPadA || b == kPadStart || b == kPadDpadLeft || b == kPadY;
    EXPECT_EQ(padButtons[b], down ? 1 : 0);
  }
  // The mapping of the other buttons, one at a time.
  const struct {
    int standard, pad;
  } map[] = {{1, kPadB}, {2, kPadX}, {4, kPadLeftBumper}, {5, kPadRightBumper}, {8, kPadBack},
             {10, kPadLeftThumb}, {11, kPadRightThumb}, {12, kPadDpadUp}, {13, kPadDpadDown},
             {15, kPadDpadRight}, {16, kPadGuide}};
  for (const auto& m : map) {
    SCOPED_TRACE(m.standard);
    bool one[17] = {};
    double none[17] = {};
    one[m.standard] = true;
    StandardGamepadState(axes, 4, none, one, 17, padAxes, padButtons);
    for (int b = 0; b < kPadButtons; ++b) EXPECT_EQ(padButtons[b], b == m.pad ? 1 : 0) << b;
  }
  // A pad that reports two axes and four buttons: nothing is read beyond them.
  bool four[4] = {true, true, true, true};
  double fourValues[4] = {};
  StandardGamepadState(axes, 2, fourValues, four, 4, padAxes, padButtons);
  EXPECT_EQ(padAxes[kPadRightX], 0.0f);
  EXPECT_EQ(padAxes[kPadRightY], 0.0f);
  EXPECT_EQ(padAxes[kPadLeftTrigger], -1.0f);
  EXPECT_EQ(padButtons[kPadStart], 0);
  EXPECT_EQ(padButtons[kPadY], 1);
}
