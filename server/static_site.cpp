// static_site.cpp: the web game's files in memory and their HTTP answers.
#include "server/static_site.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace scoreserver {
namespace {

// No site file comes near this; a larger one is not the game's.
constexpr long long kMaxFileBytes = 64LL << 20;
// Refresh stats index.html at most once per interval, so a burst of requests costs one stat, not
// one each.
constexpr auto kRecheck = std::chrono::seconds(1);

// ASCII only, which is all that header names, codings and extensions need here.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A '\r' is trimmed only at the end, which removes the CR left over from splitting header lines on
// '\n'.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A file name the site may hold: letters, digits, '.', '-' and '_', not starting with '.'.
bool PlainName(std::string_view name) {
  // A leading '.' excludes ".", "..", hidden files and names that are only an extension. Allowing
  // no '/' keeps a request to the folder's own top level.
  if (name.empty() || name.front() == '.' || name.size() > 255) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The tag depends only on the bytes, so a file rewritten with the same content keeps its tag. It
// is printed as 16 hex digits.
std::string Etag(const std::string& body) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (unsigned char c : body) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reading to the end sets failbit but not badbit, so only a real read error counts as failure.
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Modification time in nanoseconds, size and inode. A file replaced by a rename gets a new inode
// even when its time and size match.
bool Stamp(const std::string& path, long long stamp[3]) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp[0] = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  stamp[1] = static_cast<long long>(st.st_size);
  stamp[2] = static_cast<long long>(st.st_ino);
  return true;
}

// Only the statuses this file produces; anything else becomes 404.
const char* StatusLine(int status) {
  switch (status) {
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 301: return "HTTP/1.1 301 Moved Permanently\r\n";
    case 304: return "HTTP/1.1 304 Not Modified\r\n";
    default: return "HTTP/1.1 404 Not Found\r\n";
  }
}

}  // namespace

// Starts after the request line and splits the head on '\n'. Names match without regard to case.
// Repeated headers are joined with ", ", so "Accept-Encoding: br" then "accept-encoding: gzip"
// give "br, gzip". Lines without a colon are skipped, and an absent header gives "".
std::string HeaderValue(std::string_view head, std::string_view name) {
  std::string value;
  size_t start = head.find('\n');  // past the request line
  while (start != std::string_view::npos && start + 1 < head.size()) {
    ++start;
    const size_t end = head.find('\n', start);
    const std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, colon)), name)) {
      if (!value.empty()) value += ", ";
      value += Trim(line.substr(colon + 1));
    }
    start = end;
  }
  return value;
}

// An item naming gzip or x-gzip decides over "*", and the last such item wins. For example,
// "gzip;q=0, *" gives false and "br, *" gives true. An empty header gives false.
bool AcceptsGzip(std::string_view acceptEncoding) {
  bool gzip = false, star = false, gzipNamed = false;
  size_t pos = 0;
  // Using <= also examines an empty last item. Setting pos past the end is what stops the loop.
  while (pos <= acceptEncoding.size()) {
    const size_t comma = acceptEncoding.find(',', pos);
    std::string_view item = acceptEncoding.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    pos = comma == std::string_view::npos ? acceptEncoding.size() + 1 : comma + 1;
    const size_t semi = item.find(';');
    const std::string_view coding = Trim(item.substr(0, semi));
    // A q-value of 0 (0, 0.0, 0.000) refuses the coding; anything else accepts it.
    bool refused = false;
    if (semi != std::string_view::npos) {
      std::string_view params = item.substr(semi + 1);
      while (!params.empty()) {
        const size_t next = params.find(';');
        const std::string_view param = Trim(params.substr(0, next));
        if (param.size() >= 2 && Lower(param[0]) == 'q' && Trim(param.substr(1)).starts_with("=")) {
          const std::string_view q = Trim(Trim(param.substr(1)).substr(1));
          // A q made only of '0' and '.' is zero. "0.001" contains a '1', so it accepts the
          // coding.
          refused = !q.empty() && q.find_first_not_of("0.") == std::string_view::npos;
        }
        if (next == std::string_view::npos) break;
        params.remove_prefix(next + 1);
      }
    }
    if (EqualsNoCase(coding, "gzip") || EqualsNoCase(coding, "x-gzip")) {
      gzipNamed = true;
      gzip = !refused;
    } else if (coding == "*") {
      star = !refused;
    }
  }
  return gzipNamed ? gzip : star;
}

// The tags compared include their quotes. "*" matches anything, and a W/ prefix is dropped, so
// `W/"x"` matches `"x"`. Empty items between commas match nothing.
bool MatchesEtag(std::string_view ifNoneMatch, std::string_view etag) {
  size_t pos = 0;
  while (pos <= ifNoneMatch.size()) {
    const size_t comma = ifNoneMatch.find(',', pos);
    std::string_view tag = Trim(ifNoneMatch.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
    pos = comma == std::string_view::npos ? ifNoneMatch.size() + 1 : comma + 1;
    if (tag == "*") return true;
    if (tag.starts_with("W/")) tag.remove_prefix(2);
    if (!tag.empty() && tag == etag) return true;
  }
  return false;
}

// Uses the text after the last dot, without regard to case. "app.js.gz" is therefore
// application/gzip, and a name without a dot or with an unknown extension is
// application/octet-stream.
std::string MimeType(std::string_view name) {
  const size_t dot = name.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  struct Type {
    std::string_view ext, type;
  };
  static constexpr Type kTypes[] = {
      {"html", "text/html; charset=utf-8"},  {"js", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},    {"wasm", "application/wasm"},
      {"data", "application/octet-stream"}, {"png", "image/png"},
      {"svg", "image/svg+xml"},              {"ico", "image/x-icon"},
      {"json", "application/json"},          {"txt", "text/plain; charset=utf-8"},
      {"jrnl", "application/octet-stream"},  {"webmanifest", "application/manifest+json"},
      {"gz", "application/gzip"},
  };
  for (const Type& t : kTypes) {
    if (EqualsNoCase(ext, t.ext)) return std::string(t.type);
  }
  return "application/octet-stream";
}

// The name must hold a dot, 16 lowercase hex digits, a dot and a non-empty extension, with
// something before them. For "main.0123456789abcdef.js", last is 21, first is 4, positions 5 to 20
// are hex and the extension is "js".
bool IsHashedName(std::string_view name) {
  const size_t last = name.rfind('.');
  if (last == std::string_view::npos || last < 18) return false;
  const size_t first = last - 17;
  if (name[first] != '.' || first == 0) return false;
  for (size_t i = first + 1; i < last; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return last + 1 < name.size();
}

bool StaticSite::Open(const std::string& dir, std::string& error) {
  dir_ = dir;
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
  // Setting the time here means the first Refresh check comes one kRecheck after opening.
  checked_ = std::chrono::steady_clock::now();
  return Load(error);
}

bool StaticSite::Load(std::string& error) {
  // Cleared first, so a failed load leaves nothing served. A new map replaces it only once
  // index.html has been read.
  files_.clear();
  DIR* d = ::opendir(dir_.c_str());
  if (!d) {
    error = "cannot read the folder " + dir_ + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(d)) {
    if (PlainName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  // The stamp is taken before the files are read, so a change made during the read differs at the
  // next check and causes another load.
  if (!Stamp(dir_ + "/index.html", stamp_)) {
    error = dir_ + " holds no index.html: it is not the game's site (see web/ in the sources)";
    return false;
  }
  std::unordered_map<std::string, File> files;
  for (const std::string& name : names) {
    const std::string path = dir_ + "/" + name;
    struct stat st {};
    // Skips folders, other non-regular entries, files that cannot be stat'ed and files over the
    // size limit.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) continue;
    // A compressed copy belongs to the file it was made of.
    if (name.size() > 3 && name.ends_with(".gz")) {
      struct stat base {};
      // "x.gz" is not a file of its own while "x" exists; it is served as x's compressed body. A
      // ".gz" without an original is served as itself.
      if (::stat(path.substr(0, path.size() - 3).c_str(), &base) == 0) continue;
    }
    File f;
    if (!ReadFile(path, f.body)) continue;
    f.type = MimeType(name);
    f.etag = Etag(f.body);
    f.immutable = IsHashedName(name);
    std::string gz;
    if (ReadFile(path + ".gz", gz)) f.gzipped = std::move(gz);
    files.emplace(name, std::move(f));
  }
  if (!files.count("index.html")) {
    error = "cannot read " + dir_ + "/index.html";
    return false;
  }
  files_ = std::move(files);
  return true;
}

// Only index.html's stamp is watched, so other files are read again only when it changes. Present,
// unchanged and loaded means nothing to do; absent with nothing loaded stays quiet. Anything else
// reloads: a change, a disappearance, or a return after failing.
void StaticSite::Refresh() {
  const auto now = std::chrono::steady_clock::now();
  if (now - checked_ < kRecheck) return;
  checked_ = now;
  long long stamp[3] = {0, 0, 0};
  const bool present = Stamp(dir_ + "/index.html", stamp);
  if (present && !files_.empty() && stamp[0] == stamp_[0] && stamp[1] == stamp_[1] && stamp[2] == stamp_[2]) return;
  if (!present && files_.empty()) return;
  std::string error;
  if (!Load(error)) {
    files_.clear();
    std::fprintf(stderr, "gorbulin-scores: the web game is not served any more: %s\n", error.c_str());
  } else {
    std::fprintf(stderr, "gorbulin-scores: the web game in %s was read again (%zu files)\n", dir_.c_str(), files_.size());
  }
}

StaticSite::Reply StaticSite::Answer(std::string_view target, std::string_view head, bool headOnly, bool keepAlive) {
  Refresh();
  Reply reply;
  const std::string_view path = target.substr(0, target.find('?'));
  // Precondition: the target's path begins with kPrefix, because substr throws when the path is
  // shorter.
  std::string_view rest = path.substr(kPrefix.size());
  std::string out;
  const std::string connection = keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";

  auto plain = [&](int status, const std::string& text, const std::string& extra) {
    reply.status = status;
    reply.note = text;
    // The body is the text plus a newline, hence the +1.
    reply.bodyBytes = text.size() + 1;
    out = std::string(StatusLine(status)) + extra + "Cache-Control: no-cache\r\n" + connection +
          "Content-Length: " + std::to_string(text.size() + 1) +
          "\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff\r\n\r\n";
    if (!headOnly) out += text + "\n";
    reply.bytes = std::make_shared<const std::string>(std::move(out));
    return reply;
  };

  // "/play" itself: the page is "/play/", so that its files' relative names resolve below it.
  if (rest.empty()) return plain(301, "the game is at play/", "Location: play/\r\n");
  // Drops the character after the prefix, the '/' of "/play/"; an empty rest then means
  // index.html.
  rest.remove_prefix(1);
  const std::string name = rest.empty() ? std::string("index.html") : std::string(rest);
  // Names that PlainName rejects, such as "a/b" or "..", never reach the map and get 404.
  auto it = PlainName(name) ? files_.find(name) : files_.end();
  if (it == files_.end()) {
    return plain(404, files_.empty() ? "the web game is not installed on this server" : "no such file", "");
  }
  const File& f = it->second;
  const bool gzip = !f.gzipped.empty() && AcceptsGzip(HeaderValue(head, "accept-encoding"));
  // The "-gz" suffix gives the compressed body its own tag, so a cache never revalidates one form
  // as the other.
  const std::string etag = "\"" + f.etag + (gzip ? "-gz" : "") + "\"";
  const std::string& body = gzip ? f.gzipped : f.body;

  std::string headers = "ETag: " + etag + "\r\n";
  // A hashed name changes whenever its content does, so it may be cached for a year. Other files
  // are revalidated on each use through the ETag.
  headers += f.immutable ? "Cache-Control: public, max-age=31536000, immutable\r\n" : "Cache-Control: no-cache\r\n";
  // Sent whenever a compressed copy exists, even when the identity body goes out, because the
  // choice depends on Accept-Encoding.
  if (!f.gzipped.empty()) headers += "Vary: Accept-Encoding\r\n";
  headers += "X-Content-Type-Options: nosniff\r\n";
  // The content security policy and referrer policy go only on HTML pages.
  if (f.type.starts_with("text/html")) {
    headers += "Content-Security-Policy: " + std::string(kGameCsp) + "\r\nReferrer-Policy: no-referrer\r\n";
  }
  headers += connection;

  // A matching tag gets headers only: no body and no Content-Length. This holds for HEAD as well.
  if (MatchesEtag(HeaderValue(head, "if-none-match"), etag)) {
    reply.status = 304;
    reply.note = "not modified";
    out = std::string(StatusLine(304)) + headers + "\r\n";
    reply.bytes = std::make_shared<const std::string>(std::move(out));
    return reply;
  }
  reply.status = 200;
  reply.bodyBytes = body.size();
  reply.note = gzip ? "gzip" : "identity";
  out.reserve(headers.size() + body.size() + 128);
  out = std::string(StatusLine(200)) + headers;
  if (gzip) out += "Content-Encoding: gzip\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nContent-Type: " + f.type + "\r\n\r\n";
  // For HEAD, Content-Length still gives the size of the body that is left out.
  if (!headOnly) out += body;
  reply.bytes = std::make_shared<const std::string>(std::move(out));
  return reply;
}

}  // namespace scoreserver
