// url.cpp: the URL splitter.
#include "net/url.h"

#include <climits>

namespace net {

int ToInt(std::u16string_view text) {
  // Only the first 63 characters count, so digits past that are ignored even when the run
  // continues.
  text = text.substr(0, 63);
  size_t i = 0;
  // Each UTF-16 unit is cut to its low 8 bits, so the unit 0x0131 reads as 0x31, the digit '1'.
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k] & 0xFF); };
  while (i < text.size() && (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (at(i) == '+' || at(i) == '-')) negative = at(i++) == '-';
  long long value = 0;
  for (; i < text.size() && at(i) >= '0' && at(i) <= '9'; ++i) {
    value = value * 10 + (at(i) - '0');
    // Capping at INT_MAX + 1 keeps long digit runs from overflowing and lets "-2147483648" keep
    // its exact value, while the positive 2147483648 is pulled back to INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

}  // namespace net

namespace {

// The first occurrence of what at or after from, -1 when there is none.
long Find(const String& text, std::u16string_view what, long from) {
  const size_t at = text.find(what, static_cast<size_t>(from));
  return at == String::npos ? -1 : static_cast<long>(at);
}

String Slice(const String& text, long from, long to) {
  return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

}  // namespace

Url::Url(const String& text, const String& scheme0, int port0)
    : defaultScheme(scheme0), defaultPort(port0), port(port0) {
  Set(text);
}

void Url::Set(const String& text) {
  url = text;
  scheme = defaultScheme;
  username = password = domain = String();
  port = defaultPort;
  path = String(1, u'/');
  query = fragment = String();

  const long length = static_cast<long>(text.size());
  const long q = Find(text, u"?", 0);
  const long h = Find(text, u"#", 0);
  // A "?" after the "#" belongs to the fragment.
  const bool hasQuery = q >= 0 && (h < 0 || q < h);
  // The end of the authority and path: the query's "?", else the "#", else the text's end.
  const long e = hasQuery ? q : (h >= 0 ? h : length);

  long s = 0;
  const long i = Find(text, u"://", 0);
  if (i >= 0 && i < e) {
    scheme = Slice(text, 0, i);
    s = i + 3;
  }

  const long a = Find(text, u"@", s);
  if (a >= 0 && a < e) {
    // Only a colon before the "@" splits user from password; with none, everything up to "@" is
    // the user name.
    const long c = Find(text, u":", s);
    if (c >= 0 && c < a) {
      username = Slice(text, s, c);
      password = Slice(text, c + 1, a);
    } else {
      username = Slice(text, s, a);
    }
    s = a + 1;
  }

  long c = Find(text, u":", s);
  long p = Find(text, u"/", s);
  const bool colon = c >= 0 && c < e;
  const bool slash = p >= 0 && p < e;
  // A colon counts as the port separator only before the first slash, so "h/a:b" has domain "h",
  // path "/a:b" and the default port.
  if (slash) {
    if (colon && c < p) {
      domain = Slice(text, s, c);
      port = net::ToInt(std::u16string_view(text).substr(c + 1, p - c - 1));
    } else {
      domain = Slice(text, s, p);
    }
    path = Slice(text, p, e);
  } else if (colon) {
    domain = Slice(text, s, c);
    port = net::ToInt(std::u16string_view(text).substr(c + 1, e - c - 1));
  } else {
    domain = Slice(text, s, e);
  }

  // Since hasQuery means the "?" comes before any "#", the query stops at the "#" when there is
  // one.
  if (hasQuery) query = h >= 0 ? Slice(text, q + 1, h) : Slice(text, q + 1, length);
  if (h >= 0) fragment = Slice(text, h + 1, length);
}

String Url::FullPath() const {
  String full = path;
  // Empty parts add no separator, so "h/x?#" gives back just "/x".
  if (!query.empty()) full.append(u"?").append(query);
  if (!fragment.empty()) full.append(u"#").append(fragment);
  return full;
}
