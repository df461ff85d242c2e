// controls_test.cpp: building the control table from keys and joysticks, reading it back,
// and the pointer tests of the screens.
#include "kit_support.h"

using namespace zolt;

namespace {

class ControlsTest : public kittest::KitTest {
 protected:
  // Each block of 100 floats in ZOLT_Control belongs to one source: block 0 follows the keyboard,
  // and joystick unit n fills block n + 1. For example, Slot(3, CtlAxisX) reads joystick 2's
  // horizontal axis.
  float Slot(int block, int slot) const { return ZOLT_Control[100 * block + slot]; }
  void SetStick(int unit, int stick, float x, float y) {
    input->joyStates[unit].joyx[stick] = x;
    input->joyStates[unit].joyy[stick] = y;
  }
  // Each joystick unit owns 32 consecutive key codes after KEY_JOY0, so JoyKey(1, 5) is KEY_JOY0 +
  // 37.
  int JoyKey(int unit, int button) const { return KEY_JOY0 + 32 * unit + button; }
};

TEST_F(ControlsTest, KeyboardKeysRaiseTheirSlots) {
  struct Case {
    int key, slot;
  };
  // Several keys share a slot. The bare numbers are key codes that the table maps to the same
  // slots as the named keys.
  const Case cases[] = {
      {KEY_UP, CtlUp},      {'W', CtlUp},          {104, CtlUp},         {KEY_DOWN, CtlDown},
      {'S', CtlDown},       {98, CtlDown},         {101, CtlDown},       {KEY_LEFT, CtlLeft},
      {'A', CtlLeft},       {100, CtlLeft},        {KEY_RIGHT, CtlRight}, {'D', CtlRight},
      {102, CtlRight},      {'Z', CtlButton1},     {'J', CtlButton1},    {KEY_SPACE, CtlButton1},
      {KEY_ENTER, CtlButton1}, {'X', CtlButton2},  {'K', CtlButton2},    {KEY_CONTROL, CtlButton2},
      {'C', CtlButton3},    {'L', CtlButton3},     {KEY_SHIFT, CtlButton3}, {'V', CtlButton4},
      {'I', CtlButton4},    {'B', CtlButton5},     {'U', CtlButton5},    {'N', CtlButton6},
      {'O', CtlButton6},    {KEY_ESCAPE, CtlBack}, {192, CtlBack},       {KEY_DELETE, CtlBack},
      {KEY_BACKSPACE, CtlBack},
  };
  const int digital[] = {CtlUp, CtlLeft, CtlRight, CtlDown, CtlButton1, CtlButton2, CtlButton3,
                         CtlButton4, CtlButton5, CtlButton6, CtlBack};
  for (const Case& c : cases) {
    Hold(c.key);
    DoControls();
    // Every digital slot is checked on each pass, so a key that also raised a second slot would
    // fail here.
    for (int s : digital) {
      EXPECT_EQ(PlayKey(s, -3), s == c.slot ? 1 : 0) << "key " << c.key << " slot " << s;
    }
    // Releasing the key before the next case keeps one key from leaking into the next case's
    // expectations.
    Hold(c.key, false);
  }
}

TEST_F(ControlsTest, AxisStepsWhileHeldAndDecaysWhenReleased) {
  Hold(KEY_RIGHT);
  // The axis rises by 0.4 per update and is clamped at 1, so the third step's 1.2 reads as 1.0.
  const float rising[] = {0.4f, 0.8f, 1.0f, 1.0f};
  for (float v : rising) {
    DoControls();
    EXPECT_FLOAT_EQ(Slot(0, CtlAxisX), v);
  }
  Hold(KEY_RIGHT, false);
  // Once released, the axis falls by 0.25 per update and stops at 0, while the direction slot
  // drops at once.
  const float falling[] = {0.75f, 0.5f, 0.25f, 0, 0};
  for (float v : falling) {
    DoControls();
    EXPECT_NEAR(Slot(0, CtlAxisX), v, 1e-6);
    EXPECT_EQ(Slot(0, CtlRight), 0);
  }

  // Both directions held: both slots raised, the axis stays where it was.
  Hold(KEY_UP);
  DoControls();
  Hold(KEY_DOWN);
  DoControls();
  // One update of Up alone moved the axis to -0.4; holding Down as well raises both slots but
  // leaves the axis there.
  EXPECT_FLOAT_EQ(Slot(0, CtlAxisY), -0.4f);
  EXPECT_EQ(Slot(0, CtlUp), 1);
  EXPECT_EQ(Slot(0, CtlDown), 1);
}

TEST_F(ControlsTest, LeftStickDeadZoneOverrideAndInversion) {
  struct Case {
    float x, y;
    int invert;
    float axisX, axisY;
    int up, left, right, down;
  };
  const Case cases[] = {
      {0.2f, 0.25f, 0, 0, 0, 0, 0, 0, 0},      // centred
      {0.3f, 0, 0, 0.3f, 0, 0, 0, 0, 0},       // taken, but not past 0.3 for a direction
      {-0.9f, 0.5f, 0, -0.9f, 0.5f, 0, 1, 0, 1},
      {0, -0.8f, 1, 0, 0.8f, 0, 0, 0, 1},      // inverted: pushing up counts as down
  };
  for (const Case& c : cases) {
    // Clearing the table between cases keeps slots raised by an earlier case from passing a later
    // one.
    ZOLT_Control.fill(0);
    ZOLT_Set[InvertLeftY] = c.invert;
    SetStick(0, 0, c.x, c.y);
    DoControls();
    EXPECT_FLOAT_EQ(Slot(1, CtlAxisX), c.axisX) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(Slot(1, CtlAxisY), c.axisY) << c.x << "," << c.y;
    EXPECT_EQ(Slot(1, CtlUp), c.up) << c.x << "," << c.y;
    EXPECT_EQ(Slot(1, CtlLeft), c.left) << c.x << "," << c.y;
    EXPECT_EQ(Slot(1, CtlRight), c.right) << c.x << "," << c.y;
    EXPECT_EQ(Slot(1, CtlDown), c.down) << c.x << "," << c.y;
  }
}

TEST_F(ControlsTest, RightStickNeedsMoreThanTheDeadZone) {
  // A right stick at 0.3 is ignored while a left stick at 0.3 is taken, so the right stick's dead
  // zone is larger.
  SetStick(2, 1, 0.3f, 0);
  SetStick(2, 0, 0.3f, 0);
  DoControls();
  EXPECT_EQ(Slot(3, CtlRightX), 0);
  EXPECT_FLOAT_EQ(Slot(3, CtlAxisX), 0.3f);  // the left stick at 0.3 is taken

  ZOLT_Set[InvertRightY] = 1;
  // With y at 0.5 the right stick's x of 0.1 is taken, so the dead zone is not judged per axis.
  // InvertRightY turns 0.5 into -0.5.
  SetStick(2, 1, 0.1f, 0.5f);
  DoControls();
  EXPECT_FLOAT_EQ(Slot(3, CtlRightX), 0.1f);
  EXPECT_FLOAT_EQ(Slot(3, CtlRightY), -0.5f);
  EXPECT_FLOAT_EQ(ControlX(2, 1), 0.1f);
}

TEST_F(ControlsTest, JoystickButtonsAndDisable) {
  // In these expectations, buttons 0, 5, 14 and 9 map to Button1, Button6, Back and Up.
  Hold(JoyKey(1, 0));
  Hold(JoyKey(1, 5));
  Hold(JoyKey(1, 14));
  Hold(JoyKey(1, 9));  // up
  SetStick(1, 0, 0.9f, 0);
  DoControls();
  EXPECT_EQ(PlayKey(CtlButton1, 1), 1);
  EXPECT_EQ(PlayKey(CtlButton6, 1), 1);
  EXPECT_EQ(PlayKey(CtlBack, 1), 1);
  EXPECT_EQ(PlayKey(CtlUp, 1), 1);
  EXPECT_EQ(PlayKey(CtlButton1, 0), 0);  // joystick 1 is player 1, not player 0

  Joy_Disable[1] = 1;
  DoControls();
  // Once the unit is disabled, every slot of its block from 0 to 32 reads 0, including the ones
  // raised the update before.
  for (int s = 0; s <= 32; ++s) EXPECT_EQ(Slot(2, s), 0) << s;
}

TEST_F(ControlsTest, MixingAddsTheKeyboardIntoTheFirstJoystick) {
  Hold('Z');
  Hold(JoyKey(0, 0));
  Hold(KEY_RIGHT);
  SetStick(0, 0, 1, 0);
  DoControls();
  EXPECT_EQ(PlayKey(CtlButton1, -3), 1);
  // With the keyboard and joystick 0 both pressing Button1, player -3 sees 1, player 0 sees 2,
  // player -2 sees 3 and player -1 sees 2.
  EXPECT_EQ(PlayKey(CtlButton1, 0), 2);  // joystick 0's own button plus the keyboard
  EXPECT_EQ(PlayKey(CtlButton1, -2), 3);
  // The stick's 1 plus the keyboard's 0.4 step gives 1.4, which is clamped to 1.
  EXPECT_FLOAT_EQ(Slot(1, CtlAxisX), 1);  // 1 + 0.4, clamped
  EXPECT_EQ(PlayKey(CtlButton1, -1), 2);

  Hold(JoyKey(0, 0), false);
  DoControls();
  EXPECT_EQ(PlayKey(CtlButton1, -2), 2);  // a held key counts twice

  // MixControls(0) stops adding the keyboard into joystick 0, so players -2 and -1 each see only
  // the keyboard's 1.
  MixControls(0);
  DoControls();
  EXPECT_EQ(PlayKey(CtlButton1, -2), 1);
  EXPECT_EQ(PlayKey(CtlButton1, -1), 1);  // the keyboard block itself
}

TEST_F(ControlsTest, PlayKeyPlayersAndTheBackAlias) {
  Hold(KEY_ESCAPE);
  DoControls();
  // Slot 99 reads the same as slot 20 for every player, including players that have no block.
  for (int p : {-3, -2, -1, 0, 1, 4, 5, -4}) EXPECT_EQ(PlayKey(99, p), PlayKey(20, p)) << p;
  EXPECT_EQ(PlayKey(20, -2), 2);
  EXPECT_EQ(PlayKey(20, 4), 0);  // players 4 and 5 have no block
  EXPECT_EQ(PlayKey(20, 5), 0);
  EXPECT_EQ(PlayKey(150, -2), 0);
  EXPECT_EQ(PlayKey(-1, -2), 0);
}

TEST_F(ControlsTest, NoInputDeviceLeavesTheTableCleared) {
  Hold(KEY_RIGHT);
  DoControls();
  input::SetInputDevice(nullptr);
  DoControls();
  // Removing the device clears even the slot raised by KEY_RIGHT on the update before.
  for (float v : ZOLT_Control) ASSERT_EQ(v, 0);
  UpdateWorld();  // the whole update step copes without a device too
  EXPECT_EQ(mdAll, 0);
}

TEST_F(ControlsTest, GuessControlMethodPicksTheLastUsed) {
  // With no input yet the guess is 1; a key makes it 0, and setting mdAll makes it 2.
  GuessControlMethod();
  EXPECT_EQ(KeyPadMouse, 1);
  Hold('X');
  DoControls();
  GuessControlMethod();
  EXPECT_EQ(KeyPadMouse, 0);
  mdAll = 1;
  GuessControlMethod();
  EXPECT_EQ(KeyPadMouse, 2);
}

TEST_F(ControlsTest, PointerTestsIncludeTheirEdges) {
  ZOLT_Touch[TouchHeld] = 0;
  ZOLT_Touch[TouchPosX] = 10;
  ZOLT_Touch[TouchPosY] = 10;
  EXPECT_EQ(MouseIn(10, 10, 20, 20), 0);  // not held
  ZOLT_Touch[TouchHeld] = 1;
  struct Case {
    float x, y;
    int in;
  };
  // MouseIn(10, 10, 20, 20) covers x and y from 10 to 30 with both edges included.
  // MouseIn_Centered takes the full width around the centre, so (20, 20, 20, 20) covers the same
  // box.
  const Case cases[] = {{10, 10, 1}, {30, 30, 1}, {30.01f, 30, 0}, {9.99f, 20, 0}, {20, 31, 0}};
  for (const Case& c : cases) {
    // Touch records are 10 floats apart, so touch 6 starts at 60. A held later touch counts even
    // when touch 0 is up.
    ZOLT_Touch[60 + TouchHeld] = 1;  // touch 6 held, touch 0 released
    ZOLT_Touch[TouchHeld] = 0;
    ZOLT_Touch[60 + TouchPosX] = c.x;
    ZOLT_Touch[60 + TouchPosY] = c.y;
    EXPECT_EQ(MouseIn(10, 10, 20, 20), c.in) << c.x << "," << c.y;
    EXPECT_EQ(MouseIn_Centered(20, 20, 20, 20), c.in) << c.x << "," << c.y;
  }
  ZOLT_Touch[60 + TouchPosX] = 13;
  ZOLT_Touch[60 + TouchPosY] = 14;
  // (13, 14) is exactly 5 from (10, 10), a 3-4-5 triangle, and the radius test includes its edge.
  EXPECT_EQ(MouseIn_Radius(10, 10, 5), 1);
  EXPECT_EQ(MouseIn_Radius(10, 10, 4.99f), 0);
  EXPECT_FLOAT_EQ(Dist(10, 10, 13, 14), 5);
}

TEST_F(ControlsTest, FlagsAndLocks) {
  // LockKeys sets the first 50 entries of both kdis and mdis.
  LockKeys();
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(kdis[i], 1);
    ASSERT_EQ(mdis[i], 1);
  }
  AllowMouseAnalogue(0);
  EXPECT_EQ(ZOLT_AllowMouseControl, 0);
  AllowMouseAnalogue(1);
  SetOUYA(0);
  EXPECT_EQ(ZOLT_AllowMouseControl, 1);
  EXPECT_EQ(HasQuit, 0);
  // SetOUYA(1) also sets HasQuit and turns mouse control off, while SetOUYA(0) leaves both alone.
  SetOUYA(1);
  EXPECT_EQ(isOuya, 1);
  EXPECT_EQ(HasQuit, 1);
  EXPECT_EQ(ZOLT_AllowMouseControl, 0);
}

TEST_F(ControlsTest, ControlXReadsTheAxisOrThePad) {
  Hold(KEY_LEFT);
  DoControls();
  EXPECT_FLOAT_EQ(ControlX(-1, 0), -0.4f);
  EXPECT_FLOAT_EQ(ControlX(-3, 0), 0);  // only players -1..3 have a stick
  mdAll = 1;
  // Once mdAll is set, players -1 and 0 read mPadx for either stick, while player 1 still reads 0.
  mPadx = 0.7f;
  EXPECT_FLOAT_EQ(ControlX(-1, 0), 0.7f);
  EXPECT_FLOAT_EQ(ControlX(0, 1), 0.7f);
  EXPECT_FLOAT_EQ(ControlX(1, 0), 0);
}

}  // namespace
