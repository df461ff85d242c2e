// url.h: splits a URL text into scheme, user, password, domain, port, path, query and fragment.
// Main thread (plain data: any thread that owns it).
#pragma once

#include <string_view>

#include "host/zu_string.h"

class Url {
 public:
  explicit Url(const String& text = String(), const String& defaultScheme = u"http",
               int defaultPort = 80);

  // Parses text; parts it lacks take the defaults (path "/", the rest empty).
  void Set(const String& text);
  // path, then "?" + query and "#" + fragment when they are not empty.
  String FullPath() const;
  String Domain() const { return domain; }
  int Port() const { return port; }

  String defaultScheme;
  int defaultPort;
  String url;  // the text last parsed
  String scheme;
  String username;
  String password;
  String domain;  // host name or address
  int port;
  String path;      // starts with "/"
  String query;     // without the "?"
  String fragment;  // without the "#"
};

namespace net {
// The integer value of a text as C atoi gives it for its first 63 characters (each taken as its
// low 8 bits): leading blanks, a sign, digits; 0 when there are none. Clamped to the int range.
int ToInt(std::u16string_view text);
}  // namespace net
