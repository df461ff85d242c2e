// dom_keys.cpp: the browser's key codes and typed characters in the framework's terms.
#include "host/dom_keys.h"

#include <array>
#include <utility>

namespace {

struct NamedKey {
  std::string_view code;
  int key;
};

// Every named (non-letter, non-digit) key the desktop host translates, by its DOM code.
constexpr std::array kNamedKeys = {
    NamedKey{"Space", 32},        NamedKey{"Quote", 222},        NamedKey{"Comma", 188},
    NamedKey{"Minus", 189},       NamedKey{"Period", 190},       NamedKey{"Slash", 191},
    NamedKey{"Semicolon", 186},   NamedKey{"Equal", 187},        NamedKey{"BracketLeft", 219},
    NamedKey{"Backslash", 220},   NamedKey{"BracketRight", 221}, NamedKey{"Backquote", 192},
    NamedKey{"Escape", 27},       NamedKey{"Enter", 13},         NamedKey{"Tab", 9},
    NamedKey{"Backspace", 8},     NamedKey{"Insert", 45},        NamedKey{"Delete", 46},
    NamedKey{"ArrowRight", 39},   NamedKey{"ArrowLeft", 37},     NamedKey{"ArrowDown", 40},
    NamedKey{"ArrowUp", 38},      NamedKey{"PageUp", 33},        NamedKey{"PageDown", 34},
    NamedKey{"Home", 36},         NamedKey{"End", 35},           NamedKey{"NumpadDecimal", 110},
    NamedKey{"NumpadDivide", 111}, NamedKey{"NumpadMultiply", 106}, NamedKey{"NumpadSubtract", 109},
    NamedKey{"NumpadAdd", 107},   NamedKey{"ShiftLeft", 16},     NamedKey{"ShiftRight", 16},
    NamedKey{"ControlLeft", 17},  NamedKey{"ControlRight", 17},
};

// The number after a prefix ("F11" -> 11 after "F"), or -1 when the rest is not 1-2 digits.
int NumberAfter(std::string_view code, std::string_view prefix) {
  if (!code.starts_with(prefix)) return -1;
  const std::string_view rest = code.substr(prefix.size());
  if (rest.empty() || rest.size() > 2) return -1;
  int n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

int DomKeyCode(std::string_view code) {
  // "KeyA".."KeyZ" and "Digit0".."Digit9": the letter's or digit's own code.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') return code[5];
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') {
    return 96 + (code[6] - '0');
  }
  if (const int f = NumberAfter(code, "F"); f >= 1 && f <= 12) return 111 + f;
  for (const NamedKey& k : kNamedKeys) {
    if (k.code == code) return k.key;
  }
  return 0;
}

int DomKeyChar(std::string_view key, bool control, bool alt, bool meta) {
  if (control || alt || meta || key.empty()) return 0;
  // One code point in UTF-8, nothing after it: named keys ("Enter", "ArrowLeft") are longer.
  const auto lead = static_cast<unsigned char>(key[0]);
  size_t length = 0;
  int cp = 0;
  if (lead < 0x80) {
    length = 1;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (key.size() != length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(key[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Control characters come with their keys (KeyToChar), never as typed text.
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return 0;
  return cp;
}
