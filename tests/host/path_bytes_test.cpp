// path_bytes_test.cpp: file-system paths keep their bytes on the way from the system to fopen.
#include <gtest/gtest.h>

#include <string>

#include "host/zu_string.h"

namespace {

TEST(PathBytes, EveryByteStringComesBackUnchanged) {
  struct Case {
    const char* name;
    std::string bytes;
    String text;  // what the path reads as
  };
  const Case cases[] = {
      {"ascii", "/opt/games/gorbulin", u"/opt/games/gorbulin"},
      {"UTF-8 two bytes", "/home/j\xC3\xA9r\xC3\xB4me", u"/home/j\u00E9r\u00F4me"},
      {"emoji (four bytes)", "/Spiele \xF0\x9F\x8E\xB2", u"/Spiele \U0001F3B2"},
      {"Latin-1 byte", "/caf\xE9/x", u"/caf\xDCE9/x"},
      {"cut-off sequence", "/a\xE2\x82", u"/a\xDCE2\xDC82"},
      {"overlong slash", "/\xC0\xAF", u"/\xDCC0\xDCAF"},
      {"encoded surrogate", "/\xED\xB3\xA9", u"/\xDCED\xDCB3\xDCA9"},
      {"beyond U+10FFFF", "/\xF4\x90\x80\x80", u"/\xDCF4\xDC90\xDC80\xDC80"},
      {"stray continuation", "\x80/", u"\xDC80/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String text = FromPathBytes(c.bytes);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ToPathBytes(text), c.bytes);
  }
  // Every single byte, and every pair, round-trips.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(ToPathBytes(FromPathBytes(bytes)), bytes) << a << " " << b;
    }
  }
}

TEST(PathBytes, PathsBuiltFromTextEncodeAsUtf8) {
  // Asset names joined to a kept directory: the name part is ordinary text.
  EXPECT_EQ(ToPathBytes(FromPathBytes("/caf\xE9") + u"/data/\u00E9.png"), "/caf\xE9/data/\xC3\xA9.png");
  EXPECT_EQ(ToPathBytes(u"\u20AC"), "\xE2\x82\xAC");
}

}  // namespace
