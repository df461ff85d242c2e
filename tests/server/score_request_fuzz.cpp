// score_request_fuzz.cpp: libFuzzer target for the score server's request decoder. The input is
// the raw query of a request (what follows "?" in "GET /Scores.php?..."). Whatever it holds,
// decoding must not crash, and anything accepted must be a submission the store can trust.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/score_protocol.h"
#include "server/score_service.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view query(reinterpret_cast<const char*>(data), size);
  const scoreserver::Decoded decoded = scoreserver::DecodeScoreRequest(query, 1765000000);
  if (!decoded.submission) {
    // A refusal is a 4xx with a one-line reason.
    Require(decoded.status >= 400 && decoded.status < 500);
    Require(!decoded.reason.empty() && decoded.reason.find('\n') == std::string::npos);
    return 0;
  }
  const scoreserver::Submission& s = *decoded.submission;
  Require(s.playerId.size() == 17 && Digits(s.playerId));
  Require(s.name.size() == 13);
  for (char c : s.name) Require(c >= 32 && c <= 123);
  Require(s.game == scoreprotocol::kGorbulinGame);
  Require(s.bests.size() == static_cast<size_t>(scoreserver::kGameTypes));
  for (size_t t = 0; t < s.bests.size(); ++t) {
    const scoreserver::ReportedBest& best = s.bests[t];
    Require(best.gameType == static_cast<int>(t) + 1);
    Require(best.score >= 0 && best.score <= scoreserver::kMaxScore);
    Require(best.companion >= 0 && best.companion <= scoreserver::kMaxCompanion);
    Require(int64_t{best.score} <= (int64_t{best.companion} + 49) / 50 * scoreserver::kMaxPointsPerLevel);
  }
  // What was accepted, sent again the way the game sends it, decodes to the same submission,
  // unless that text is one of the few the placeholders make ambiguous (two readings give valid
  // payloads; see PlaceholderReadings).
  scoreprotocol::Payload payload;
  payload.identity = s.playerId;
  payload.name = s.name;
  payload.game = s.game;
  for (const scoreserver::ReportedBest& best : s.bests) payload.scores.push_back({best.score, best.companion});
  const scoreprotocol::KeyTable key = scoreprotocol::MakeKeyTable(scoreprotocol::kGorbulinKeyword, s.game);
  const std::string encoded = scoreprotocol::EncodePlaceholders(scoreprotocol::Scramble(key, scoreprotocol::BuildPayload(payload)));
  const scoreserver::Decoded redecoded = scoreserver::DecodeScoreRequest("Game=0527&Score=" + encoded, 1765000000);
  Require(redecoded.submission.has_value());
  bool same = redecoded.submission->playerId == s.playerId && redecoded.submission->name == s.name;
  for (size_t t = 0; t < s.bests.size(); ++t) {
    same = same && redecoded.submission->bests[t].score == s.bests[t].score &&
           redecoded.submission->bests[t].companion == s.bests[t].companion;
  }
  if (!same) {
    int valid = 0;
    for (const std::string& reading : scoreprotocol::PlaceholderReadings(encoded, scoreprotocol::kMaxReadings)) {
      valid += scoreprotocol::ParsePayload(scoreprotocol::Unscramble(key, reading)).has_value();
    }
    Require(valid > 1);
  }
  return 0;
}
