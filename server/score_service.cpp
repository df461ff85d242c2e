// score_service.cpp: the score request, the leaderboard page and its JSON form, the rate limit.
#include "server/score_service.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "net/score_protocol.h"

namespace scoreserver {
namespace {

namespace sp = scoreprotocol;

const char* const kDifficulty[kGameTypes] = {"Easy", "Normal", "Hard"};

Decoded Refuse(int status, std::string reason) {
  Decoded decoded;
  decoded.status = status;
  decoded.reason = std::move(reason);
  return decoded;
}

// A score must be reachable: every level pays at most 243 points and adds 50 to the companion
// value, so the companion value bounds the levels played and with them the score.
const char* Implausible(const sp::BestScore& best) {
  if (best.score < 0 || best.companion < 0) return "negative score or companion value";
  if (best.score > kMaxScore || best.companion > kMaxCompanion) return "score or companion value too large";
  const int64_t levels = (int64_t{best.companion} + kCompanionPerLevel - 1) / kCompanionPerLevel;
  if (best.score > levels * kMaxPointsPerLevel) return "score too high for the levels played";
  return nullptr;
}

// Trailing blanks of the 13-character name, as the page shows it.
std::string_view Trimmed(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::string FormatTime(int64_t unixSeconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, n);
}

// A store failure: 503 with a one-line reason; the database's own message goes to the log.
Answer Unavailable(const StoreError& e) {
  Answer answer;
  answer.status = 503;
  answer.note = e.what();
  answer.body = "the score store is unavailable; try again later\n";
  return answer;
}

}  // namespace

// --- The score request ---

Decoded DecodeScoreRequest(std::string_view rawQuery, int64_t now) {
  // The protocol module's decoder, the same the game's requests are tested against.
  sp::DecodedRequest request = sp::DecodeRequest(rawQuery, sp::kGorbulinKeyword, sp::kGorbulinGame);
  if (!request.payload) {
    const int status = request.fault == sp::RequestFault::kOtherGame ? 404
                       : request.fault == sp::RequestFault::kTooLong ? 414
                                                                      : 400;
    return Refuse(status, std::move(request.reason));
  }
  const std::optional<sp::Payload>& payload = request.payload;
  if (payload->mode != 0) return Refuse(400, "only mode 0 is accepted");
  if (payload->version < 1) return Refuse(400, "unknown game version");
  if (payload->scores.size() != static_cast<size_t>(kGameTypes)) {
    return Refuse(400, "expected " + std::to_string(kGameTypes) + " game types, got " +
                           std::to_string(payload->scores.size()));
  }

  Submission submission;
  submission.playerId = payload->identity;
  submission.name = payload->name;
  submission.game = payload->game;
  submission.now = now;
  for (int t = 0; t < kGameTypes; ++t) {
    const sp::BestScore& best = payload->scores[t];
    if (const char* why = Implausible(best)) {
      return Refuse(422, std::string("implausible ") + kDifficulty[t] + " score: " + why);
    }
    submission.bests.push_back({t + 1, best.score, best.companion});
  }
  Decoded decoded;
  decoded.submission = std::move(submission);
  decoded.status = 200;
  return decoded;
}

bool RateLimiter::Allow(const std::string& address, int64_t nowMs) {
  if (limit_ <= 0) return true;
  // The count never needs to pass limit + 1 to tell "over", so it cannot grow without bound.
  if (shared_) return shared_->CountRequest(address, windowMs_, int64_t{limit_} + 1) <= limit_;
  std::lock_guard<std::mutex> lock(mutex_);
  // Forget finished windows now and then, so many addresses cannot grow the table for good.
  if (windows_.size() > 65536) {
    std::erase_if(windows_, [&](const auto& entry) { return nowMs - entry.second.startMs >= windowMs_; });
  }
  Window& window = windows_[address];
  if (nowMs - window.startMs >= windowMs_ || nowMs < window.startMs) window = {nowMs, 0};
  if (window.count >= limit_) return false;
  ++window.count;
  return true;
}

Answer ScoreService::Score(std::string_view rawQuery, const std::string& address, int64_t nowMs) {
  Answer answer;
  try {
    if (!limiter_.Allow(address, nowMs)) {
      answer.status = 429;
      answer.note = "too many score requests from this address; try again later";
      answer.body = answer.note + "\n";
      return answer;
    }
  } catch (const StoreError& e) {
    return Unavailable(e);  // the shared count is in the database, which the score needs too
  }
  Decoded decoded = DecodeScoreRequest(rawQuery, nowMs / 1000);
  if (!decoded.submission) {
    answer.status = decoded.status;
    answer.note = decoded.reason;
    answer.body = decoded.reason + "\n";
    return answer;
  }
  // The arrival in microseconds, one apart at least, so requests in the same instant still
  // rank by the order they came in.
  const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
  int64_t last = lastArrival_.load();
  while (!lastArrival_.compare_exchange_weak(last, std::max(micros, last + 1))) {
  }
  decoded.submission->arrival = std::max(micros, last + 1);
  try {
    const RecordResult result = store_.Record(*decoded.submission);
    Boards boards;
    if (result == RecordResult::kStored) {
      // Counted before the answer leaves, so a page asked for after it is read again.
      changes_.fetch_add(1);
      boards = store_.Top(decoded.submission->game, kGameTypes, kReplyPlaces);
    } else if (const std::shared_ptr<const Leaderboard> cached = CachedLeaderboard()) {
      boards = cached->boards;  // nothing changed: the best five are the page's first five
    } else {
      boards = store_.Top(decoded.submission->game, kGameTypes, kReplyPlaces);
    }
    std::vector<sp::OnlineTable> tables(kGameTypes);
    for (int t = 0; t < kGameTypes && t < static_cast<int>(boards.size()); ++t) {
      for (size_t e = 0; e < boards[t].size() && e < static_cast<size_t>(kReplyPlaces); ++e) {
        tables[t][e] = {boards[t][e].name, boards[t][e].score, boards[t][e].companion};
      }
    }
    answer.body = sp::BuildReply(tables);
    answer.note = result == RecordResult::kStored ? "stored" : "unchanged";
  } catch (const StoreError& e) {
    answer = Unavailable(e);
  }
  return answer;
}

// --- The leaderboard ---

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      // Names are ASCII; anything else is written as a code so the JSON stays valid.
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

static Answer MakePage(const Boards& boards, bool playLink) {
  Answer answer;
  answer.contentType = "text/html; charset=utf-8";
  std::string& html = answer.body;
  html +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Gorbulin scores</title>\n<style>\n"
      "body{font-family:sans-serif;margin:0 auto;padding:0.5em;max-width:40em;background:#10131c;color:#e8ecf4}\n"
      "h1{font-size:1.5em}h2{font-size:1.2em;margin-top:1.5em}\n"
      "table{width:100%;border-collapse:collapse}th,td{padding:0.3em 0.4em;text-align:left}\n"
      "td.n{text-align:right;font-variant-numeric:tabular-nums}tr:nth-child(even){background:#1c2130}\n"
      "td.name{white-space:pre;overflow-wrap:anywhere}p.empty{color:#9aa3b5}\n"
      "a{color:#9cf}p.play{font-size:1.2em}\n"
      "</style>\n</head>\n<body>\n<h1>Gorbulin: best scores</h1>\n";
  if (playLink) html += "<p class=\"play\"><a href=\"play/\">Play Gorbulin in your browser</a></p>\n";
  for (int t = 0; t < kGameTypes; ++t) {
    html += "<section>\n<h2>" + std::string(kDifficulty[t]) + "</h2>\n";
    if (boards[t].empty()) {
      html += "<p class=\"empty\">No scores yet.</p>\n</section>\n";
      continue;
    }
    html += "<table>\n<tr><th>Place</th><th>Name</th><th class=\"n\">Score</th><th>Date</th></tr>\n";
    for (size_t e = 0; e < boards[t].size(); ++e) {
      const BoardEntry& entry = boards[t][e];
      html += "<tr><td class=\"n\">" + std::to_string(e + 1) + "</td><td class=\"name\">" +
              EscapeHtml(Trimmed(entry.name)) + "</td><td class=\"n\">" + std::to_string(entry.score) +
              "</td><td>" + FormatTime(entry.reachedAt, "%Y-%m-%d") + "</td></tr>\n";
    }
    html += "</table>\n</section>\n";
  }
  html += "</body>\n</html>\n";
  answer.note = "page";
  return answer;
}

static Answer MakeJson(const Boards& boards) {
  Answer answer;
  answer.contentType = "application/json";
  std::string& json = answer.body;
  json = "{\"game\":" + std::to_string(sp::kGorbulinGame) + ",\"tables\":[";
  for (int t = 0; t < kGameTypes; ++t) {
    if (t > 0) json += ",";
    json += "{\"gameType\":" + std::to_string(t + 1) + ",\"difficulty\":" + JsonString(kDifficulty[t]) +
            ",\"entries\":[";
    for (size_t e = 0; e < boards[t].size(); ++e) {
      const BoardEntry& entry = boards[t][e];
      if (e > 0) json += ",";
      json += "{\"place\":" + std::to_string(e + 1) + ",\"name\":" + JsonString(Trimmed(entry.name)) +
              ",\"score\":" + std::to_string(entry.score) + ",\"companion\":" + std::to_string(entry.companion) +
              ",\"reachedAt\":" + JsonString(FormatTime(entry.reachedAt, "%Y-%m-%dT%H:%M:%SZ")) + "}";
    }
    json += "]}";
  }
  json += "]}\n";
  answer.note = "json";
  return answer;
}

std::shared_ptr<const Leaderboard> ScoreService::CachedLeaderboard() const {
  std::shared_ptr<const Leaderboard> cached;
  {
    std::lock_guard<std::mutex> lock(leaderboardMutex_);
    cached = leaderboard_;
  }
  if (!cached || cached->changes != changes_.load() ||
      std::chrono::steady_clock::now() - cached->readAt >= kLeaderboardMaxAge) {
    return nullptr;
  }
  return cached;
}

std::shared_ptr<const Leaderboard> ScoreService::FreshLeaderboard() {
  if (std::shared_ptr<const Leaderboard> cached = CachedLeaderboard()) return cached;
  // Requests that find it stale together wait for one read instead of each making their own.
  std::lock_guard<std::mutex> refresh(refreshMutex_);
  if (std::shared_ptr<const Leaderboard> cached = CachedLeaderboard()) return cached;
  std::shared_ptr<const Leaderboard> previous;
  {
    std::lock_guard<std::mutex> lock(leaderboardMutex_);
    previous = leaderboard_;
  }
  auto next = std::make_shared<Leaderboard>();
  // Read before the store: a change stored during the read makes this one stale at once.
  next->changes = changes_.load();
  next->readAt = std::chrono::steady_clock::now();
  next->boards = store_.Top(sp::kGorbulinGame, kGameTypes, kPagePlaces);
  if (previous && previous->boards == next->boards) {
    next->page = previous->page;
    next->json = previous->json;
    next->version = previous->version;
  } else {
    next->page = MakePage(next->boards, playLink_);
    next->json = MakeJson(next->boards);
    next->version = previous ? previous->version + 1 : 1;
  }
  std::lock_guard<std::mutex> lock(leaderboardMutex_);
  leaderboard_ = next;
  return next;
}

Answer ScoreService::Page() {
  try {
    return FreshLeaderboard()->page;
  } catch (const StoreError& e) {
    return Unavailable(e);
  }
}

Answer ScoreService::Json() {
  try {
    return FreshLeaderboard()->json;
  } catch (const StoreError& e) {
    return Unavailable(e);
  }
}

}  // namespace scoreserver
