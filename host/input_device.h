// input_device.h: the input device (keys, characters, pointer, touches, joysticks) and the
// input:: module functions the game reads it through.
#pragma once

#include <array>
#include <memory>

// Framework key codes (Windows virtual-key numbers for the keyboard).
enum : int {
  KEY_LMB = 1,
  KEY_RMB = 2,
  KEY_MMB = 3,
  KEY_BACKSPACE = 8,
  KEY_TAB = 9,
  KEY_ENTER = 13,
  KEY_SHIFT = 16,
  KEY_CONTROL = 17,
  KEY_ESCAPE = 27,
  KEY_SPACE = 32,
  KEY_PAGEUP = 33,
  KEY_PAGEDOWN = 34,
  KEY_END = 35,
  KEY_HOME = 36,
  KEY_LEFT = 37,
  KEY_UP = 38,
  KEY_RIGHT = 39,
  KEY_DOWN = 40,
  KEY_INSERT = 45,
  KEY_DELETE = 46,
  KEY_F1 = 112,
  KEY_F2 = 113,
  KEY_F4 = 115,
  KEY_F11 = 122,
  KEY_JOY0 = 256,
  KEY_TOUCH0 = 384,
  KEY_BACK = 416,
  KEY_CLOSE = 432,
};

// Character code for a framework key code (control keys, arrows and editing keys), else 0: what
// a host queues as a typed character beside the key's press.
int KeyToChar(int key);

// One joystick: index 0 is the left stick and first trigger, 1 the right stick and second.
struct JoyState {
  std::array<float, 2> joyx{};
  std::array<float, 2> joyy{};
  std::array<float, 2> joyz{};
  std::array<bool, 32> buttons{};
};

class InputDevice {
 public:
  std::array<JoyState, 4> joyStates{};
  std::array<bool, 4> joyPresent{};  // the unit answered the last poll
  std::array<bool, 512> keyDown{};
  int keyHitPut = 0;
  std::array<int, 33> keyHitQueue{};
  std::array<int, 512> keyHit{};
  int charGet = 0;
  int charPut = 0;
  std::array<int, 32> charQueue{};
  float mouseX = 0, mouseY = 0;  // window pixels
  std::array<float, 32> touchX{};
  std::array<float, 32> touchY{};
  float accelX = 0, accelY = 0, accelZ = 0;

  virtual ~InputDevice() = default;
  void KeyEvent(int event, int data);
  void MouseEvent(int event, int data, float x, float y);
  void TouchEvent(int event, int data, float x, float y);
  void MotionEvent(int event, int data, float x, float y, float z);
  void PutKeyHit(int key);
  // Polls the host's joysticks (called before every update).
  void BeginUpdate();
  // Clears the key hits and the character queue (called after every update).
  void EndUpdate();
  int KeyHit(int key) const;
  bool KeyDown(int key) const;
  // Whether the key is down now or was pressed since the last update. A press and its release
  // that both arrive between two updates (a quick tap, a touchpad's tap-to-click) leave KeyDown
  // false but read as held here for exactly that one update, so no press is lost; a key held
  // across updates reads the same as KeyDown. Joystick buttons are polled as a state at the
  // start of every update, so a press shorter than that is never seen and there is nothing to
  // latch: for them this is KeyDown.
  bool KeyHeld(int key) const;
  // The next typed character, or 0 when the queue is empty.
  int GetChar();
  float MouseX() const { return mouseX; }
  float MouseY() const { return mouseY; }
  float TouchX(int i) const;
  float TouchY(int i) const;
  float JoyX(int index, int unit) const;
  float JoyY(int index, int unit) const;
  float JoyZ(int index, int unit) const;
};

// The input module: functions on input::device.
namespace input {
inline std::shared_ptr<InputDevice> device;
void SetInputDevice(std::shared_ptr<InputDevice> dev);
bool KeyDown(int key);
int KeyHit(int key);
bool KeyHeld(int key);
int GetChar();
bool MouseDown(int button);
float MouseX();
float MouseY();
bool TouchDown(int index);
float TouchX(int index);
float TouchY(int index);
bool JoyDown(int button, int unit);
float JoyX(int index, int unit);
float JoyY(int index, int unit);
}  // namespace input
