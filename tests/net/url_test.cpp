// url_test.cpp: every rule of the URL splitter, and the integer rule its port uses.
#include <gtest/gtest.h>

#include "net/url.h"

namespace {

// Each text is split with the default scheme "http" and port 80, which fill in whatever the text
// leaves out. The cases pin the edge rules. The password takes everything after the first colon of
// the user part, so "a:b:c" gives "a" and "b:c". An empty or non-numeric port reads as 0, and an
// oversized one clamps to 2147483647. The query ends at the first '#', and a '?' after that stays
// in the fragment. "://" leaves the scheme empty.
TEST(UrlTest, SplitsEveryPart) {
  struct Case {
    const char16_t* text;
    const char16_t* scheme;
    const char16_t* username;
    const char16_t* password;
    const char16_t* domain;
    int port;
    const char16_t* path;
    const char16_t* query;
    const char16_t* fragment;
    const char16_t* fullPath;
  } cases[] = {
      {u"http://host/a/b?x=1#top", u"http", u"", u"", u"host", 80, u"/a/b", u"x=1", u"top", u"/a/b?x=1#top"},
      {u"host:8080", u"http", u"", u"", u"host", 8080, u"/", u"", u"", u"/"},
      {u"ftp://user:pw@host:21/f", u"ftp", u"user", u"pw", u"host", 21, u"/f", u"", u"", u"/f"},
      {u"ftp://user@host:21/f", u"ftp", u"user", u"", u"host", 21, u"/f", u"", u"", u"/f"},
      {u"ftp://a:b:c@host/", u"ftp", u"a", u"b:c", u"host", 80, u"/", u"", u"", u"/"},
      {u"host/p:q", u"http", u"", u"", u"host", 80, u"/p:q", u"", u"", u"/p:q"},
      {u"host:", u"http", u"", u"", u"host", 0, u"/", u"", u"", u"/"},
      {u"host:x1/", u"http", u"", u"", u"host", 0, u"/", u"", u"", u"/"},
      {u"host? a=b#c?d", u"http", u"", u"", u"host", 80, u"/", u" a=b", u"c?d", u"/? a=b#c?d"},
      {u"host?a=b#c?d", u"http", u"", u"", u"host", 80, u"/", u"a=b", u"c?d", u"/?a=b#c?d"},
      {u"host#c?d", u"http", u"", u"", u"host", 80, u"/", u"", u"c?d", u"/#c?d"},
      {u"host?q=http://x@y:1/z", u"http", u"", u"", u"host", 80, u"/", u"q=http://x@y:1/z", u"", u"/?q=http://x@y:1/z"},
      {u"http://h/Scores.php?Game=0527&Score=x", u"http", u"", u"", u"h", 80, u"/Scores.php",
       u"Game=0527&Score=x", u"", u"/Scores.php?Game=0527&Score=x"},
      {u"", u"http", u"", u"", u"", 80, u"/", u"", u"", u"/"},
      {u"://", u"", u"", u"", u"", 80, u"/", u"", u"", u"/"},
      {u"@", u"http", u"", u"", u"", 80, u"/", u"", u"", u"/"},
      {u"h:-5", u"http", u"", u"", u"h", -5, u"/", u"", u"", u"/"},
      {u"h:99999999999/", u"http", u"", u"", u"h", 2147483647, u"/", u"", u"", u"/"},
      {u"#", u"http", u"", u"", u"", 80, u"/", u"", u"", u"/"},
      {u"?#", u"http", u"", u"", u"", 80, u"/", u"", u"", u"/"},
  };
  for (const Case& c : cases) {
    // The trace narrows each UTF-16 unit to one char, which only reads correctly for the ASCII
    // texts used here.
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    Url url(c.text, u"http", 80);
    EXPECT_EQ(url.url, c.text);
    EXPECT_EQ(url.scheme, c.scheme);
    EXPECT_EQ(url.username, c.username);
    EXPECT_EQ(url.password, c.password);
    // Domain, Port and FullPath are computed. The "?#" case shows that FullPath appends "?query"
    // or "#fragment" only when that part is not empty.
    EXPECT_EQ(url.Domain(), c.domain);
    EXPECT_EQ(url.Port(), c.port);
    EXPECT_EQ(url.path, c.path);
    EXPECT_EQ(url.query, c.query);
    EXPECT_EQ(url.fragment, c.fragment);
    EXPECT_EQ(url.FullPath(), c.fullPath);
  }
}

// Set parses again from the defaults given at construction, not from the previous text. Scheme,
// port and user information all return to "gopher", 70 and empty.
TEST(UrlTest, SetStartsAgainFromTheDefaults) {
  Url url(u"ftp://u:p@h:21/f?q#x", u"gopher", 70);
  url.Set(u"other");
  EXPECT_EQ(url.scheme, u"gopher");
  EXPECT_EQ(url.Port(), 70);
  EXPECT_EQ(url.username, u"");
  EXPECT_EQ(url.password, u"");
  EXPECT_EQ(url.Domain(), u"other");
  EXPECT_EQ(url.FullPath(), u"/");
}

// ToInt skips leading whitespace, takes one optional sign and then digits up to the first
// non-digit, and clamps to the int range. "- 1" is 0 because the space after the sign stops the
// digits.
TEST(UrlTest, ToIntFollowsAtoi) {
  struct Case {
    const char16_t* text;
    int value;
  } cases[] = {
      {u"", 0}, {u"42", 42}, {u" \t+7x", 7}, {u"-12", -12}, {u"x1", 0}, {u"- 1", 0},
      {u"2147483648", 2147483647}, {u"-2147483648", -2147483647 - 1}, {u"-99999999999", -2147483647 - 1},
      {u"\u0131" u"5", 15},  // each character counts by its low byte: U+0131 reads as "1"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(net::ToInt(c.text), c.value);
  }
  // Only the first 63 characters count.
  EXPECT_EQ(net::ToInt(String(62, u'0') + u"12"), 1);
}

}  // namespace
