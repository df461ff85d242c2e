// score_service.h: what the score server answers, apart from HTTP itself: the score request of
// the game (decoded, checked, stored, answered with the online tables), the leaderboard page and
// its JSON form, and the per-address rate limit.
//
// Called from the HTTP worker threads; ScoreService and RateLimiter are thread-safe, the free
// functions are pure.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/score_store.h"

namespace scoreserver {

// The game this server keeps tables for (Gorbulin) and how many game types it sends.
inline constexpr int kGameTypes = 3;
// A level pays at most 3659 updates / 15 = 243 points and adds 50 to the companion value.
inline constexpr int kMaxPointsPerLevel = 243;
inline constexpr int kCompanionPerLevel = 50;
// Sane maxima: 100,000 levels is weeks of play without a pause.
inline constexpr int kMaxLevels = 100000;
inline constexpr int kMaxCompanion = kMaxLevels * kCompanionPerLevel;
inline constexpr int kMaxScore = kMaxLevels * kMaxPointsPerLevel;
// Places the game reads from a reply, and places the leaderboard page shows.
inline constexpr int kReplyPlaces = 5;
inline constexpr int kPagePlaces = 20;

// An answer before HTTP framing: status, body and a short note for the log line.
struct Answer {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::string note;  // "stored", "unchanged" or the reason of a refusal
};

// The outcome of decoding a request's raw query ("Game=0527&Score=..."): either a submission
// ready to store or a 4xx status with a one-line reason.
struct Decoded {
  std::optional<Submission> submission;
  int status = 400;
  std::string reason;
};
// Reads, unscrambles, parses and checks a score request. `now` is stored as the time of the
// scores. Never throws; any input gives either a submission or a reason.
Decoded DecodeScoreRequest(std::string_view rawQuery, int64_t now);

// Fixed windows per client address: at most `limit` requests per `windowSeconds`; 0 turns the
// limit off. The windows are kept in memory, or, given a store that shares request counts
// (PostgreSQL), in the database, so that servers sharing it count each address once together:
// spreading requests over them gains nothing.
class RateLimiter {
 public:
  RateLimiter(int limit, int windowSeconds, ScoreStore* shared = nullptr)
      : limit_(limit), windowMs_(int64_t{windowSeconds} * 1000), shared_(shared) {}
  // Counts one request of `address` at `nowMs`; false when it is over the limit. With shared
  // counts the database's clock times the windows and a database failure throws StoreError.
  bool Allow(const std::string& address, int64_t nowMs);
  bool Shared() const { return shared_ != nullptr && limit_ > 0; }

 private:
  struct Window {
    int64_t startMs = 0;
    int count = 0;
  };
  int limit_;
  int64_t windowMs_;
  ScoreStore* shared_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

// The leaderboard as read once from the store: its boards and the page and JSON made from them.
// Immutable once published, so any thread may serve it while a newer one is built.
struct Leaderboard {
  Boards boards;
  Answer page;
  Answer json;
  uint64_t version = 0;  // grows each time the boards' content changes
  uint64_t changes = 0;  // the service's count of stored changes this read reflects
  std::chrono::steady_clock::time_point readAt;
};

class ScoreService {
 public:
  // How long a leaderboard read is trusted when this server stored nothing since: other servers
  // sharing the database store scores this one never sees.
  static constexpr std::chrono::milliseconds kLeaderboardMaxAge{1000};

  ScoreService(ScoreStore& store, RateLimiter& limiter) : store_(store), limiter_(limiter) {}

  // GET .../Scores.php?<rawQuery> from `address`, at `nowMs` (Unix milliseconds).
  Answer Score(std::string_view rawQuery, const std::string& address, int64_t nowMs);
  // GET /: the best of each difficulty as a small HTML page without script.
  Answer Page();
  // The page links to the web game at play/ (the server serves it, --web). Set before the first
  // page is made.
  void SetPlayLink(bool link) { playLink_ = link; }
  // GET /scores.json: the same tables as JSON.
  Answer Json();
  // The leaderboard last read when it still shows the store (nothing stored since, and read
  // within kLeaderboardMaxAge); nullptr when it must be read again. Never touches the store, so
  // the accepting thread may call it for every page request.
  std::shared_ptr<const Leaderboard> CachedLeaderboard() const;

 private:
  // The cached leaderboard, or a fresh read of the store (one reader at a time; the page and
  // the JSON are made again only when the boards differ). Throws StoreError.
  std::shared_ptr<const Leaderboard> FreshLeaderboard();

  ScoreStore& store_;
  RateLimiter& limiter_;
  std::atomic<uint64_t> changes_{0};  // stored submissions so far
  std::atomic<int64_t> lastArrival_{0};  // the latest arrival given to a submission
  mutable std::mutex leaderboardMutex_;
  std::shared_ptr<const Leaderboard> leaderboard_;  // guarded by leaderboardMutex_
  std::mutex refreshMutex_;                         // one store read for the leaderboard at a time
  bool playLink_ = false;
};

// Text made safe for HTML element content and attribute values.
std::string EscapeHtml(std::string_view text);
// A JSON string literal, quotes included.
std::string JsonString(std::string_view text);

}  // namespace scoreserver
