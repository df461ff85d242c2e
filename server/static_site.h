// static_site.h: the web game's files, served by the score server under /play/ beside the score
// API and the leaderboard (gorbulin-scores --web DIR), so that the game in a browser sends its
// scores to the origin it came from.
//
// The folder is read into memory at Open and read again when its index.html changes (looked at
// no more than once a second), so a rebuilt or upgraded site is served without a restart. Each
// file is answered with its MIME type (WebAssembly as application/wasm), its gzip copy FILE.gz
// when the folder has one and the client accepts gzip, a strong ETag from its content (a
// matching If-None-Match gets 304), a year of caching for names that carry a content hash
// (NAME.<16 hex digits>.EXT) and revalidation on every visit for the rest, and, for the page, a
// Content-Security-Policy that allows exactly what the game needs.
//
// Used by the accepting thread only (http_front.cpp); not thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scoreserver {

// The Content-Security-Policy of the game's page: its own scripts and WebAssembly, requests to
// its own origin (the data, the scores, a journal to replay), its own styles and icon; nothing
// inline, nothing from elsewhere, no frames around it.
inline constexpr std::string_view kGameCsp =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; img-src 'self'; "
    "style-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

class StaticSite {
 public:
  // Where the site lives in the server's paths: the page is /play/.
  static constexpr std::string_view kPrefix = "/play";

  // Reads DIR; false with a reason when it is not a readable folder with an index.html.
  bool Open(const std::string& dir, std::string& error);

  // The answer to a GET or HEAD of `target` (its path starts with kPrefix; a query is ignored)
  // with the request's whole head (for Accept-Encoding and If-None-Match), as it goes on the
  // wire. status, body size and a note are for the log line.
  struct Reply {
    std::shared_ptr<const std::string> bytes;
    int status = 200;
    size_t bodyBytes = 0;
    std::string note;
  };
  Reply Answer(std::string_view target, std::string_view head, bool headOnly, bool keepAlive);

  // The files now served, by name (for tests).
  size_t FileCount() const { return files_.size(); }

 private:
  struct File {
    std::string type;     // Content-Type
    std::string body;     // as stored
    std::string gzipped;  // the FILE.gz copy, empty when there is none
    std::string etag;     // quoted, of body; the gzip copy's adds "-gz" inside the quotes
    bool immutable = false;
  };
  bool Load(std::string& error);
  void Refresh();

  std::string dir_;
  std::unordered_map<std::string, File> files_;
  // index.html as last read: modification time (ns), size and inode.
  long long stamp_[3] = {0, 0, 0};
  std::chrono::steady_clock::time_point checked_{};
};

// --- Pieces of HTTP the site needs (pure; exposed for tests) ---
// The value of every header line of `name` (any case) in a request head, joined with ", ".
std::string HeaderValue(std::string_view head, std::string_view name);
// Whether an Accept-Encoding value allows gzip (gzip, x-gzip or *, with a q-value above 0).
bool AcceptsGzip(std::string_view acceptEncoding);
// Whether an If-None-Match value names `etag` (a quoted strong tag; W/ tags compare weakly, as
// this header asks) or is "*".
bool MatchesEtag(std::string_view ifNoneMatch, std::string_view etag);
// The MIME type of a file name by its extension; application/octet-stream when unknown.
std::string MimeType(std::string_view name);
// Whether a file name carries a content hash: STEM.<16 hex digits>.EXT.
bool IsHashedName(std::string_view name);

}  // namespace scoreserver
