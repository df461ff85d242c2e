// dom_keys_test.cpp: the browser's keys in the framework's codes, the same codes the desktop's
// GLFW translation gives the same physical key, and the characters a key press types.
#include "host/dom_keys.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "host/glfw_game.h"

// Each browser key name must map to exactly the code the desktop's GLFW translation gives that
// physical key; near-miss names (wrong case, extra or missing letters, function keys out of range,
// the empty string) must map to 0.
TEST(DomKeys, EveryKeyHasTheCodeTheDesktopGivesIt) {
  const struct {
    const char* dom;
    int glfw;  // the same key on the desktop; 0: a key the desktop has no code for either
  } cases[] = {
      {"KeyA", GLFW_KEY_A},           {"KeyZ", GLFW_KEY_Z},           {"Digit0", GLFW_KEY_0},
      {"Digit9", GLFW_KEY_9},         {"Numpad0", GLFW_KEY_KP_0},     {"Numpad8", GLFW_KEY_KP_8},
      {"NumpadAdd", GLFW_KEY_KP_ADD}, {"NumpadSubtract", GLFW_KEY_KP_SUBTRACT},
      {"NumpadMultiply", GLFW_KEY_KP_MULTIPLY}, {"NumpadDivide", GLFW_KEY_KP_DIVIDE},
      {"NumpadDecimal", GLFW_KEY_KP_DECIMAL}, {"F1", GLFW_KEY_F1}, {"F11", GLFW_KEY_F11},
      {"F12", GLFW_KEY_F12},          {"Space", GLFW_KEY_SPACE},      {"Enter", GLFW_KEY_ENTER},
      {"Escape", GLFW_KEY_ESCAPE},    {"Backspace", GLFW_KEY_BACKSPACE}, {"Tab", GLFW_KEY_TAB},
      {"Delete", GLFW_KEY_DELETE},    {"Insert", GLFW_KEY_INSERT},    {"ArrowLeft", GLFW_KEY_LEFT},
      {"ArrowUp", GLFW_KEY_UP},       {"ArrowRight", GLFW_KEY_RIGHT}, {"ArrowDown", GLFW_KEY_DOWN},
      {"PageUp", GLFW_KEY_PAGE_UP},   {"PageDown", GLFW_KEY_PAGE_DOWN}, {"Home", GLFW_KEY_HOME},
      {"End", GLFW_KEY_END},          {"ShiftLeft", GLFW_KEY_LEFT_SHIFT}, {"ShiftRight", GLFW_KEY_RIGHT_SHIFT},
      {"ControlLeft", GLFW_KEY_LEFT_CONTROL}, {"ControlRight", GLFW_KEY_RIGHT_CONTROL},
      {"Semicolon", GLFW_KEY_SEMICOLON}, {"Equal", GLFW_KEY_EQUAL}, {"Comma", GLFW_KEY_COMMA},
      {"Minus", GLFW_KEY_MINUS},      {"Period", GLFW_KEY_PERIOD},    {"Slash", GLFW_KEY_SLASH},
      {"Backquote", GLFW_KEY_GRAVE_ACCENT}, {"BracketLeft", GLFW_KEY_LEFT_BRACKET},
      {"Backslash", GLFW_KEY_BACKSLASH}, {"BracketRight", GLFW_KEY_RIGHT_BRACKET},
      {"Quote", GLFW_KEY_APOSTROPHE},
      // Keys without a code on either: the game never sees them.
      {"AltLeft", 0}, {"MetaLeft", 0}, {"NumpadEnter", 0}, {"NumpadEqual", 0}, {"CapsLock", 0},
      {"F13", 0}, {"F0", 0}, {"F123", 0}, {"KeyAB", 0}, {"Key", 0}, {"Digit", 0}, {"Numpad", 0},
      {"keya", 0}, {"", 0}, {"Unidentified", 0}, {"MediaPlayPause", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dom);
    // The expected value goes through TransKey rather than being written out, so a change to the
    // desktop translation changes both sides together.
    EXPECT_EQ(DomKeyCode(c.dom), c.glfw ? TransKey(c.glfw) : 0);
    // Guards the equality above: if TransKey gave 0 for a real key, a DomKeyCode that also gave 0
    // would pass unnoticed.
    if (c.glfw) {
      EXPECT_NE(DomKeyCode(c.dom), 0);
    }
  }
}

// A press types a character only when its key value is a single printable character in well-formed
// UTF-8 and none of control, alt or meta is held; otherwise DomKeyChar returns 0. Multi-byte
// sequences decode to their code point, e.g. the three-byte euro sign gives 0x20ac.
TEST(DomKeys, APressTypesItsOnePrintableCharacter) {
  // The key value as the browser reports it, the modifier flags held with it, and the code point
  // expected, or 0 for none.
  const struct {
    const char* key;
    bool control, alt, meta;
    int typed;
  } cases[] = {
      {"a", false, false, false, 'a'},       {"Z", false, false, false, 'Z'},
      {" ", false, false, false, ' '},       {"\xc3\xa9", false, false, false, 0xe9},  // é
      {"\xe2\x82\xac", false, false, false, 0x20ac},                                  // €
      {"\xf0\x9f\x98\x80", false, false, false, 0x1f600},                             // an emoji
      {"r", true, false, false, 0},          {"r", false, true, false, 0},
      {"r", false, false, true, 0},          {"Enter", false, false, false, 0},
      {"ArrowLeft", false, false, false, 0}, {"", false, false, false, 0},
      {"\x7f", false, false, false, 0},      {"\t", false, false, false, 0},
      {"\xc2\x85", false, false, false, 0},  // a C1 control character
      {"\xc3", false, false, false, 0},      {"\xc3\x28", false, false, false, 0},    // cut or broken UTF-8
      {"\x80", false, false, false, 0},      {"ab", false, false, false, 0},
  };
  // Named keys such as "Enter", control characters, cut or broken sequences and two-character
  // values all expect 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(DomKeyChar(c.key, c.control, c.alt, c.meta), c.typed);
  }
}
