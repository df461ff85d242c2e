// zu_string.cpp: conversions of the framework's 16-bit string.
#include "host/zu_string.h"

String FromBytes(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) out.push_back(static_cast<char16_t>(c));
  return out;
}

std::string Narrow(const String& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

std::string ToUtf8(const String& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t ch : text) {
    unsigned c = ch;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

String ToString(long long value) { return FromBytes(std::to_string(value)); }
