// zu_string.h: the framework's string (16-bit character codes) and its conversions.
#pragma once

#include <string>
#include <string_view>

// Text as the framework and the game see it: a sequence of 16-bit character codes.
// Everything the program writes itself is ASCII; files and the network use UTF-8.
using String = std::u16string;

// ASCII or Latin-1 bytes to a String, one character per byte.
String FromBytes(std::string_view bytes);
// Each character narrowed to its low 8 bits (as file paths and URLs are handed to the OS).
std::string Narrow(const String& text);
// UTF-8 encoding, three bytes at most per character (surrogate halves are encoded one by one).
std::string ToUtf8(const String& text);
// File-system path bytes as a String, without loss: valid UTF-8 is decoded (characters beyond
// U+FFFF as surrogate pairs), and every other byte b (b >= 0x80: a Latin-1 name, a broken
// sequence) is kept as the lone low surrogate U+DC00 + b, which no decoded character can be.
String FromPathBytes(std::string_view bytes);
// The bytes of a path made by FromPathBytes, exactly as they were: pairs back to four-byte
// UTF-8, kept bytes back to themselves, everything else as ToUtf8 encodes it.
std::string ToPathBytes(const String& path);
// The decimal form of an integer, with a leading "-" when negative.
String ToString(long long value);

// Short alias for String literals built from ASCII: S("common/") == u"common/".
inline String S(std::string_view ascii) { return FromBytes(ascii); }
