// http_head.cpp: the request head reader of the score server.
#include "server/http_head.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace scoreserver {
namespace {

bool IsTokenChar(unsigned char c) {
  return c > 0x20 && c < 0x7f && !std::strchr("\"(),/:;<=>?@[\\]{}", c);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string Printable(std::string_view text, size_t limit) {
  std::string out;
  for (unsigned char c : text.substr(0, limit)) {
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

bool ValidHost(std::string_view value) {
  if (value.empty()) return true;  // allowed for a target that names no host
  std::string_view port;
  if (value.front() == '[') {
    const size_t close = value.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : value.substr(1, close - 1)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    const std::string_view rest = value.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    port = rest.empty() ? rest : rest.substr(1);
  } else {
    const size_t colon = value.find(':');
    const std::string_view name = value.substr(0, colon);
    if (colon != std::string_view::npos) port = value.substr(colon + 1);
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (c == '%') {
        // A percent-encoded byte: two hex digits follow.
        if (i + 2 >= name.size() || !std::isxdigit(static_cast<unsigned char>(name[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
          return false;
        }
        i += 2;
      } else if (!std::isalnum(c) && std::string_view("-._~!$&'()*+,;=").find(static_cast<char>(c)) ==
                                         std::string_view::npos) {
        return false;
      }
    }
  }
  for (char c : port) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Route RouteOf(std::string_view path) {
  if (path == "/") return Route::kPage;
  if (path == "/scores.json") return Route::kJson;
  constexpr std::string_view kScores = "/Scores.php";
  if (path.size() >= kScores.size() && path.substr(path.size() - kScores.size()) == kScores &&
      path.find("//") == std::string_view::npos) {
    return Route::kScore;
  }
  if (path == "/play" || path.starts_with("/play/")) return Route::kSite;
  return Route::kNone;
}

int ParseRequestHead(std::string_view head, Request& out, std::string& reason) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < head.size()) {
    const size_t end = head.find('\n', start);
    if (end == std::string_view::npos) break;
    std::string_view line = head.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    // A CR only ever ends a line together with its LF: a proxy that takes a lone CR as a line
    // end would read other header lines than this server does.
    if (line.find('\r') != std::string_view::npos) {
      reason = "a CR without LF in the request head";
      return 400;
    }
    if (line.empty()) {
      if (lines.empty()) continue;  // blank lines before a request line are allowed
      break;
    }
    lines.push_back(line);
  }
  if (lines.empty()) {
    reason = "empty request";
    return 400;
  }
  const std::string_view requestLine = lines[0];
  const size_t firstSpace = requestLine.find(' ');
  const size_t lastSpace = requestLine.rfind(' ');
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace || firstSpace == 0) {
    reason = "malformed request line";
    return 400;
  }
  const std::string_view method = requestLine.substr(0, firstSpace);
  std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const std::string_view version = requestLine.substr(lastSpace + 1);
  for (char c : method) {
    if (!IsTokenChar(static_cast<unsigned char>(c))) {
      reason = "malformed request line";
      return 400;
    }
  }
  for (unsigned char c : target) {
    if (c <= 0x20 || c >= 0x7f) {
      reason = "malformed request target";
      return 400;
    }
  }
  if (version != "HTTP/1.0" && version != "HTTP/1.1") {
    reason = "HTTP/1.0 or HTTP/1.1 only";
    return version.rfind("HTTP/", 0) == 0 ? 505 : 400;
  }
  // An absolute target (http://host/path) is read as its path.
  if (target.rfind("http://", 0) == 0) {
    const size_t slash = target.find('/', 7);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  if (target.empty() || target[0] != '/') {
    reason = "malformed request target";
    return 400;
  }
  const std::string_view path = target.substr(0, target.find('?'));
  out.logText = Printable(method, 16) + " " + Printable(path);

  bool body = false;
  bool close = version == "HTTP/1.0";  // HTTP/1.0 closes unless asked not to, HTTP/1.1 keeps open
  int hosts = 0;
  std::string_view host;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const size_t colon = line.find(':');
    if (line[0] == ' ' || line[0] == '\t' || colon == std::string_view::npos || colon == 0) {
      reason = "malformed header line";
      return 400;
    }
    const std::string_view name = line.substr(0, colon);
    for (char c : name) {
      if (!IsTokenChar(static_cast<unsigned char>(c))) {
        reason = "malformed header line";
        return 400;
      }
    }
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    for (unsigned char c : value) {
      // Field values are visible characters, blanks and bytes above ASCII; NUL and the other
      // controls are read differently by different programs.
      if ((c < 0x20 && c != '\t') || c == 0x7f) {
        reason = "control character in a header";
        return 400;
      }
    }
    if (EqualsNoCase(name, "Host")) {
      ++hosts;
      host = value;
    } else if (EqualsNoCase(name, "X-Forwarded-For")) {
      if (out.hasForwardedFor) out.forwardedFor += ", ";
      out.forwardedFor.append(value);
      out.hasForwardedFor = true;
    } else if (EqualsNoCase(name, "Content-Length")) {
      if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
        reason = "malformed Content-Length";
        return 400;
      }
      if (value.find_first_not_of('0') != std::string_view::npos) body = true;
    } else if (EqualsNoCase(name, "Transfer-Encoding")) {
      body = true;
    } else if (EqualsNoCase(name, "Connection")) {
      std::string tokens(value);
      for (char& ch : tokens) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (tokens.find("close") != std::string::npos) close = true;
      else if (tokens.find("keep-alive") != std::string::npos) close = false;
    }
  }
  // Host names the one site a request is for: HTTP/1.1 requires exactly one, and one that is
  // no host is a request that different programs would route differently. HTTP/1.0 clients
  // (the game among them) may leave it out.
  if (hosts > 1) {
    reason = "more than one Host header";
    return 400;
  }
  if (hosts == 1 && !ValidHost(host)) {
    reason = "malformed Host header";
    return 400;
  }
  if (hosts == 0 && version == "HTTP/1.1") {
    reason = "HTTP/1.1 request without Host";
    return 400;
  }
  out.keepAlive = !close;
  out.headOnly = method == "HEAD";
  if (method != "GET" && !out.headOnly) {
    reason = "method not allowed: only GET and HEAD";
    return 405;
  }
  // The score exchange and the leaderboard are GET requests: a body is never read.
  if (body) {
    reason = "requests with a body are not accepted";
    return 413;
  }
  out.target = std::string(target);
  out.route = RouteOf(path);
  if (out.route == Route::kNone) {
    reason = "no such page";
    return 404;
  }
  return 0;
}

}  // namespace scoreserver
