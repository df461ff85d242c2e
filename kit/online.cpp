// online.cpp: the online score exchange: key table, scrambling, sending the best scores and
// taking in the server's online tables. The wire formats live in net/score_protocol.
#include "kit/online.h"

#include <climits>
#include <cstdlib>
#include <string_view>

#include "kit/modes.h"
#include "kit/profile.h"
#include "net/score_protocol.h"

namespace zolt {

namespace {

// MyName's value while the player has not entered a name.
constexpr std::u16string_view kNoName = u"Enter Name   ";

// The kit's text as the protocol's bytes. The protocol's alphabet is ASCII; a character beyond
// one byte becomes a space (scrambling counts every character outside the alphabet as one).
std::string ToProtocol(const String& text) {
  std::string out(text.size(), ' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 256) out[i] = static_cast<char>(text[i]);
  }
  return out;
}

// A reply as bytes: characters beyond one byte cannot be drawn and read as "?".
std::string ReplyBytes(const String& text) {
  std::string out(text.size(), '?');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 256) out[i] = static_cast<char>(text[i]);
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

int SetGameNumber(int n) {
  // |INT_MIN| has no int; the largest game number stands in for it.
  ZOLT_GameNum = n == INT_MIN ? INT_MAX : std::abs(n);
  Rescramble();
  return 0;
}

int SetKeyword(const String& k) {
  ZOLT_Keyword = k;
  Rescramble();
  return 0;
}

int Rescramble() {
  scoreprotocol::Rescramble(ZOLT_Scramble, ToProtocol(ZOLT_Keyword), ZOLT_GameNum);
  return 0;
}

String Scramble(const String& text) {
  return FromBytes(scoreprotocol::Scramble(ZOLT_Scramble, ToProtocol(text)));
}

int SendScores(int mode) {
  if (ZOLT_AllowName == 0 || ZOLT_CanSend != 1) return 0;
  const String name = MyName();
  if (name == kNoName || ZOLT_ScoreURL.empty()) return 0;
  ZOLT_CanSend = 0;

  scoreprotocol::Payload payload;
  payload.identity = ToProtocol(MyUserID());
  payload.name = ToProtocol(name);
  payload.game = ZOLT_GameNum;
  payload.version = ZOLT_GameVersion;
  payload.mode = mode;
  // Rows 1..ZOLT_Levels, as far as the score table reaches.
  for (int t = 1; t <= ZOLT_Levels && kRowLength * t + kRowCompanion < static_cast<int>(ZOLT_Score.size());
       ++t) {
    payload.scores.push_back({ZOLT_Score[kRowLength * t + kRowBest], ZOLT_Score[kRowLength * t + kRowCompanion]});
  }
  const String url = ZOLT_ScoreURL + FromBytes(scoreprotocol::RequestPrefix(ZOLT_GameNum));
  GetURL(url, Scramble(FromBytes(scoreprotocol::BuildPayload(payload))), 1);
  return 0;
}

int GetURL(const String& url, const String& text, int encode) {
  const String address =
      encode == 1 ? url + FromBytes(scoreprotocol::EncodePlaceholders(ToProtocol(text))) : url + text;
  if (!ZOLT_OpenRequest) {
    ZOLT_CanSend = 1;  // nothing can be in flight
    return 0;
  }
  ZOLT_RequestAge = 0;
  ZOLT_OpenRequest(address);
  return 0;
}

int OnHttpRequestComplete(const String& responseText) {
  ZOLT_CanSend = 1;
  if (scoreprotocol::StartsLikeReply(ReplyBytes(responseText.substr(0, 12)))) {
    ManageOnline(responseText);
  }
  return 0;
}

int ManageOnline(const String& reply) {
  ZOLT_CanSend = 1;
  ZOLT_OnlineBoard = 1;
  const auto tables = scoreprotocol::ReadReply(ReplyBytes(reply), ZOLT_Levels);
  if (!tables) {
    ZOLT_OnlineBoard = 0;
    return 0;
  }
  for (std::size_t i = 0; i < tables->size(); ++i) {
    const int row = kRowLength * static_cast<int>(i + 1);
    for (int e = 0; e < scoreprotocol::kPlaces; ++e) {
      const scoreprotocol::OnlineEntry& entry = (*tables)[i][e];
      ZOLT_OnName[row + e] = FromBytes(entry.name);
      ZOLT_OnScore[row + e] = entry.score;
    }
  }
  return 0;
}

int AbandonRequest() {
  // Dropped first: nothing of the old request may arrive once sending can start again.
  if (ZOLT_DropRequest) ZOLT_DropRequest();
  ZOLT_CanSend = 1;
  ZOLT_RequestAge = 0;
  return 0;
}

int UpdateOnline() {
  if (ZOLT_CanSend == 1) return 0;
  if (++ZOLT_RequestAge >= ZOLT_RequestPatience) AbandonRequest();
  return 0;
}

String ResolveScoreURL(const std::optional<std::string>& commandLine) {
  std::string value;
  if (commandLine) {
    value = *commandLine;
  } else if (const char* env = std::getenv("GORBULIN_SCORE_URL")) {
    value = env;
  } else {
    value = scoreprotocol::kDefaultBaseUrl;
  }
  std::string url(Trim(value));
  if (!url.empty() && url.back() != '/') url += '/';
  return FromBytes(url);
}

}  // namespace zolt
