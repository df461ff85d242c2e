// score_service.h: what the score server answers, apart from HTTP itself: the score request of
// the game (decoded, checked, stored, answered with the online tables), the leaderboard page and
// its JSON form, and the per-address rate limit.
//
// Called from the HTTP worker threads; ScoreService and RateLimiter are thread-safe, the free
// functions are pure.
#pragma once

#include <cstdint>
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
// limit off.
class RateLimiter {
 public:
  RateLimiter(int limit, int windowSeconds) : limit_(limit), windowMs_(int64_t{windowSeconds} * 1000) {}
  // Counts one request of `address` at `nowMs`; false when it is over the limit.
  bool Allow(const std::string& address, int64_t nowMs);

 private:
  struct Window {
    int64_t startMs = 0;
    int count = 0;
  };
  int limit_;
  int64_t windowMs_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

class ScoreService {
 public:
  ScoreService(ScoreStore& store, RateLimiter& limiter) : store_(store), limiter_(limiter) {}

  // GET .../Scores.php?<rawQuery> from `address`, at `nowMs` (Unix milliseconds).
  Answer Score(std::string_view rawQuery, const std::string& address, int64_t nowMs);
  // GET /: the best of each difficulty as a small HTML page without script.
  Answer Page();
  // GET /scores.json: the same tables as JSON.
  Answer Json();

 private:
  ScoreStore& store_;
  RateLimiter& limiter_;
};

// Text made safe for HTML element content and attribute values.
std::string EscapeHtml(std::string_view text);
// A JSON string literal, quotes included.
std::string JsonString(std::string_view text);

}  // namespace scoreserver
