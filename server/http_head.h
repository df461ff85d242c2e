// http_head.h: reads an HTTP request head as the score server accepts it: a request line and
// header lines ended by a blank line (CR LF or a bare LF), GET or HEAD, no body. Called by the
// accepting thread for every complete head; pure functions.
//
// Framing follows HTTP/1.1's message rules strictly, because a proxy in front must see the same
// requests as this server does: a CR that does not end a line, a control character in a header,
// an HTTP/1.1 request without Host, two Host lines or a Host that is no host are refused with 400
// (and the connection closed), never read one way here and another way by the proxy.
#pragma once

#include <string>
#include <string_view>

namespace scoreserver {

// What the server answers a request with.
enum class Route { kNone, kPage, kJson, kScore, kSite };

// A complete, accepted request head, reduced to what answering it needs.
struct Request {
  Route route = Route::kNone;
  bool headOnly = false;   // HEAD
  bool keepAlive = false;  // the client may send another request on the connection
  std::string target;      // as sent, query included (an absolute target is cut to its path)
  std::string logText;     // method and path for the log, made printable
  // X-Forwarded-For as sent, several lines joined by ", " in their order; only a trusted
  // proxy's is ever read (client_address.h).
  std::string forwardedFor;
  bool hasForwardedFor = false;
};

// The route of a request path: "/", "/scores.json", any path of non-empty segments whose last
// is "Scores.php" (the game appends that to its base URL, which may carry a path of its own), or
// "/play" and what lies below "/play/" (the web game's files, static_site.h). Plain
// comparisons, linear in the path and without recursion.
Route RouteOf(std::string_view path);

// Reads a complete head (up to and including its blank line). Returns 0 and fills `out`, or a
// refusal status (400, 404, 405, 413, 505) with a one-line `reason`; `out.logText` is set
// whenever the request line could be read, and the forwarded header whenever the header lines
// could. Line and head lengths are the caller's to limit.
int ParseRequestHead(std::string_view head, Request& out, std::string& reason);

// Control characters, quotes, backslashes and bytes above ASCII written as \xNN, cut after
// `limit` bytes: text from a request that cannot forge or break a log line.
std::string Printable(std::string_view text, size_t limit = 200);

// A Host header's value as HTTP allows it: empty, or a host name, an IPv4 address or a bracketed
// IPv6 address, with an optional ":port".
bool ValidHost(std::string_view value);

}  // namespace scoreserver
