// data_buffer_test.cpp: clipped byte access, memmove copies and the two text encodings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "net/data_buffer.h"

namespace {

// Reads each byte through Data() as an unsigned value, so a stored 0xFF comes back as 255, unlike
// PeekBytes, which the tests below expect to give -1.
std::vector<int> Bytes(const DataBuffer& b) {
  std::vector<int> out;
  for (int i = 0; i < b.Length(); ++i) out.push_back(b.Data()[i]);
  return out;
}

// Writes the given values into the buffer from index 0 without any bounds check, so the caller
// must pass no more values than Length().
DataBuffer& Fill(DataBuffer& b, std::vector<int> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) b.Data()[i] = static_cast<unsigned char>(bytes[i]);
  return b;
}

TEST(DataBufferTest, PokeStringWritesWhatFitsAndReturnsTheFullLength) {
  struct Case {
    const char* name;
    int size;
    int address;
    String text;
    const char16_t* encoding;
    int result;
    std::vector<int> bytes;  // the whole buffer afterwards (initially all 0x11)
  } cases[] = {
      {"e-acute utf8", 2, 0, u"\u00e9", u"utf8", 2, {0xC3, 0xA9}},
      {"e-acute ascii", 2, 0, u"\u00e9", u"ascii", 1, {0xE9, 0x11}},
      {"three-byte utf8", 3, 0, u"\u20ac", u"utf8", 3, {0xE2, 0x82, 0xAC}},
      {"surrogates one by one", 6, 0, u"\U0001F600", u"utf8", 6, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
      {"ascii cut at the end", 4, 0, u"abcdef", u"ascii", 6, {'a', 'b', 'c', 'd'}},
      {"utf8 cut mid-sequence", 3, 2, u"\u00e9", u"utf8", 2, {0x11, 0x11, 0xC3}},
      // Above one byte is "?", never the low byte (U+010D, U+010A would be CR, LF).
      {"ascii above one byte", 4, 0, u"\u0141\u010d\u010a\u00ff", u"ascii", 4, {'?', '?', '?', 0xFF}},
      {"address past the end", 2, 5, u"ab", u"ascii", 2, {0x11, 0x11}},
      {"negative address", 2, -1, u"ab", u"ascii", 2, {0x11, 0x11}},
  };
  // Each case starts from a fresh buffer filled with 0x11, so any byte left unwritten stays
  // visible in the expected contents.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataBuffer b(c.size);
    for (int i = 0; i < c.size; ++i) b.Data()[i] = 0x11;
    // The result is the full encoded length, not the count of bytes written: "abcdef" into four
    // bytes writes "abcd" and returns 6, and e-acute at address 2 of three bytes writes only 0xC3
    // yet returns 2.
    EXPECT_EQ(b.PokeString(c.address, c.text, c.encoding), c.result);
    EXPECT_EQ(Bytes(b), c.bytes);
  }
}

TEST(DataBufferTest, PeekStringDecodesOrFallsBackByteByByte) {
  struct Case {
    const char* name;
    std::vector<int> bytes;
    int address;
    int count;
    const char16_t* encoding;
    String text;
  } cases[] = {
      {"two-byte", {0xC3, 0xA9}, 0, 2, u"utf8", u"\u00e9"},
      {"three-byte", {0xE2, 0x82, 0xAC}, 0, 3, u"utf8", u"\u20ac"},
      {"lone lead byte", {0xE9}, 0, 1, u"utf8", u"\u00e9"},
      {"cut sequence makes all bytes", {0x41, 0xC3}, 0, 2, u"utf8", u"A\u00c3"},
      {"stray continuation", {0xC3, 0xA9, 0x80}, 0, 3, u"utf8", u"\u00c3\u00a9\u0080"},
      {"four-byte lead is invalid", {0xF0, 0x9F, 0x98, 0x80}, 0, 4, u"utf8", u"\u00f0\u009f\u0098\u0080"},
      {"ascii keeps every byte", {0xC3, 0xA9, 0x00}, 0, 3, u"ascii", String(u"\u00c3\u00a9\0", 3)},
      {"count clipped", {0x61, 0x62}, 1, 9, u"utf8", u"b"},
      {"address past the end", {0x61}, 4, 1, u"utf8", u""},
      {"negative address", {0x61}, -1, 2, u"ascii", u""},
      {"zero count", {0x61}, 0, 0, u"utf8", u""},
  };
  // Invalid UTF-8 does not fail: each undecodable byte becomes the code point of the same value,
  // as in the cut, stray and four-byte cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataBuffer b(static_cast<int>(c.bytes.size()));
    Fill(b, c.bytes);
    EXPECT_EQ(b.PeekString(c.address, c.count, c.encoding), c.text);
  }
  DataBuffer b(3);
  Fill(b, {'x', 'y', 'z'});
  // The form without a count reads from the address to the end of the buffer, so address 1 of
  // "xyz" gives "yz".
  EXPECT_EQ(b.PeekString(1, u"ascii"), u"yz");
}

TEST(DataBufferTest, ByteAccessIsSignedAndClipped) {
  DataBuffer b(4);
  Fill(b, {0, 0, 0, 0});
  // 511 is stored as its low byte 0xFF, and the fifth value is dropped because the buffer holds
  // only four bytes.
  b.PokeBytes(0, {511, 0x80, 7, 9, 9}, 0, 5);  // one byte more than fits
  EXPECT_EQ(Bytes(b), (std::vector<int>{0xFF, 0x80, 7, 9}));
  // PeekBytes sign-extends each byte, so 0xFF gives -1 and 0x80 gives -128.
  EXPECT_EQ(b.PeekBytes(0, 4), (std::vector<int>{-1, -128, 7, 9}));
  EXPECT_EQ(b.PeekBytes(2, 100), (std::vector<int>{7, 9}));
  EXPECT_TRUE(b.PeekBytes(4, 1).empty());
  EXPECT_TRUE(b.PeekBytes(-2, 3).empty());

  std::vector<int> into(3, 42);
  // From array offset 1, a three-element array has room for only two values, so into[1] and
  // into[2] receive the bytes at addresses 1 and 2.
  b.PeekBytes(1, into, 1, 10);  // clipped by the array: two elements from offset 1
  EXPECT_EQ(into, (std::vector<int>{42, -128, 7}));
  // Array offset 2 leaves one element, the 3, which lands at address 2.
  b.PokeBytes(2, {1, 2, 3}, 2, 5);  // clipped by the array: one element
  EXPECT_EQ(Bytes(b), (std::vector<int>{0xFF, 0x80, 3, 9}));
  b.PokeBytes(0, {5}, -1, 2);  // a negative offset transfers nothing
  EXPECT_EQ(Bytes(b)[0], 0xFF);
}

TEST(DataBufferTest, CopyBytesBehavesLikeMemmove) {
  struct Case {
    const char* name;
    int from, to, count;
    std::vector<int> bytes;
  } cases[] = {
      {"0 to 1 without smearing", 0, 1, 3, {1, 1, 2, 3, 5}},
      {"1 to 0", 1, 0, 3, {2, 3, 4, 4, 5}},
      {"clipped by the source end", 3, 0, 9, {4, 5, 3, 4, 5}},
      {"clipped by the destination end", 0, 3, 9, {1, 2, 3, 1, 2}},
      {"negative source", -1, 0, 2, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataBuffer b(5);
    Fill(b, {1, 2, 3, 4, 5});
    // Source and destination are the same buffer. Copying 0 to 1 with count 3 gives 1,1,2,3,5
    // rather than a smeared 1,1,1,1, because the overlap is handled as memmove would handle it.
    b.CopyBytes(c.from, b, c.to, c.count);
    EXPECT_EQ(Bytes(b), c.bytes);
  }
  DataBuffer src(2), dst(4);
  Fill(src, {8, 9});
  Fill(dst, {0, 0, 0, 0});
  // The count of 5 is cut to the two source bytes, which land at addresses 1 and 2.
  src.CopyBytes(0, dst, 1, 5);
  EXPECT_EQ(Bytes(dst), (std::vector<int>{0, 8, 9, 0}));
}

TEST(DataBufferTest, OwnsItsBytes) {
  DataBuffer empty;
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_EQ(empty.PeekString(0, u"utf8"), u"");
  // A zero-length buffer writes nothing but still reports the full length, 3.
  EXPECT_EQ(empty.PokeString(0, u"abc", u"ascii"), 3);
  // _New allocates only while the buffer holds no data, and returns false otherwise.
  EXPECT_TRUE(empty._New(3));
  EXPECT_EQ(empty.Length(), 3);
  EXPECT_FALSE(empty._New(5));  // already holds data
  empty.Discard();
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_EQ(empty.Data(), nullptr);
  // A negative size yields an empty buffer rather than an error.
  DataBuffer negative(-5);
  EXPECT_EQ(negative.Length(), 0);
}

// Encoding names are matched exactly, so "UTF8" is rejected just as "latin1" is. The error text
// goes to stdout, which dup2 routes into stderr, where the death test matches it.
TEST(DataBufferDeathTest, UnknownEncodingsAreRuntimeErrors) {
  DataBuffer b(4);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        b.PokeString(0, u"x", u"latin1");
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : Invalid string encoding:latin1\n");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        b.PeekString(0, 2, u"UTF8");
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : Invalid string encoding:UTF8\n");
}

}  // namespace
