// zu_string.cpp: conversions of the framework's 16-bit string.
#include "host/zu_string.h"

String FromBytes(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  // Each byte becomes the character code of the same value, so ASCII and Latin-1 map one to one,
  // while UTF-8 input is not decoded here.
  for (unsigned char c : bytes) out.push_back(static_cast<char16_t>(c));
  return out;
}

std::string Narrow(const String& text) {
  std::string out;
  out.reserve(text.size());
  // Characters above 0xFF lose their high byte, so U+0141 comes out as 0x41.
  for (char16_t c : text) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

std::string ToUtf8(const String& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t ch : text) {
    unsigned c = ch;
    // Worked case: U+00E9 is below 0x800, so it yields 0xC0|0x03 and 0x80|0x29, the bytes C3 A9; a
    // surrogate half takes the three-byte branch like any other code.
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

// std::to_string gives only ASCII digits and '-', so widening byte by byte is exact.
String ToString(long long value) { return FromBytes(std::to_string(value)); }

// --- Paths ---

namespace {
constexpr char16_t kKeptByte = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of bytes (no overlong forms, no
// surrogates, nothing beyond U+10FFFF), 0 when there is none; its code point goes to cp.
size_t Utf8Sequence(std::string_view bytes, char32_t& cp) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, cp = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input counts as malformed, so the caller keeps its lead
  // byte alone.
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(at(i))) return 0;
    cp = (cp << 6) | (at(i) & 0x3F);
  }
  // The min check rejects overlong forms: C0 80 decodes to 0, below 0x80, and returns 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}
}  // namespace

String FromPathBytes(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t cp = 0;
    size_t length = Utf8Sequence(bytes, cp);
    // Only the first byte is consumed, so decoding resumes at the very next byte; bytes below 0x80
    // always decode, so kept bytes fall in U+DC80..U+DCFF.
    if (length == 0) {
      out.push_back(static_cast<char16_t>(kKeptByte + static_cast<unsigned char>(bytes[0])));
      length = 1;
    } else if (cp >= 0x10000) {
      // Worked case: U+1F600 less 0x10000 is 0xF600, giving the pair 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    bytes.remove_prefix(length);
  }
  return out;
}

std::string ToPathBytes(const String& path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    // A high surrogate followed by a low one is rejoined into one four-byte sequence; a lone high
    // surrogate falls to the last branch.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (path[i + 1] - 0xDC00);
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      ++i;
    } else if (c >= kKeptByte + 0x80 && c <= kKeptByte + 0xFF) {
      out.push_back(static_cast<char>(c - kKeptByte));
    } else {
      // Other characters, lone surrogates outside the kept range included, take ToUtf8's
      // one-to-three-byte form.
      out += ToUtf8(String(1, c));
    }
  }
  return out;
}
