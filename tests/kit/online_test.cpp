// online_test.cpp: the kit's side of the online score exchange, with the request captured where
// the kit hands it over: the payload and address for a table of profiles, the key table, the
// sending rules over a sequence of games, replies taken into the online tables, and the
// choice of the server's base URL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "host/headless_game.h"
#include "kit/modes.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "net/score_protocol.h"

using namespace zolt;

namespace {

const std::string kBase = "http://scores.test/";
const std::string kPrefix = kBase + "Scores.php?Game=0527&Score=";

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // EnterScore saves: every test runs in its own empty working directory.
    previousDir_ = std::filesystem::current_path();
    char pattern[] = "/tmp/gorbulin_online_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    workDir_ = pattern;
    std::filesystem::current_path(workDir_);
    savedGame_ = app::_game;
    app::_game = &host_;
    ResetExchange();
  }
  void TearDown() override {
    ZOLT_OpenRequest = nullptr;
    ZOLT_DropRequest = nullptr;
    ZOLT_RequestPatience = kRequestPatience;
    app::_game = savedGame_;
    std::filesystem::current_path(previousDir_);
    std::filesystem::remove_all(workDir_);
  }

  // A player "Bob" with a known identity, empty tables, and the exchange ready to send to
  // kBase, with every request captured.
  void ResetExchange() {
    ZOLT_Set.fill(0);
    ZOLT_Username.fill(0);
    ZOLT_Score.fill(0);
    ZOLT_OnScore.fill(0);
    ZOLT_OnName.fill(String());
    ZOLT_GameType = 1;
    ZOLT_Levels = 3;
    ZOLT_AllowName = 1;
    ZOLT_CanSend = 1;
    ZOLT_ForceSend = 0;
    ZOLT_OnlineBoard = 0;
    ZOLT_GameVersion = 1;
    ZOLT_Scramble.fill(0);
    SetGameNumber(527);
    SetKeyword(S(scoreprotocol::kGorbulinKeyword));
    ZOLT_ScoreURL = S(kBase);
    ZOLT_UserIDA = 20261213;
    ZOLT_UserIDB = 34512345;
    SetName("Bob");
    requests.clear();
    drops = 0;
    ZOLT_OpenRequest = [this](const String& address) { requests.push_back(Narrow(address)); };
    ZOLT_DropRequest = [this] { ++drops; };
  }

  static void SetName(const std::string& name) {
    ZOLT_Username.fill(0);
    for (std::size_t i = 0; i < name.size() && i < 13; ++i) ZOLT_Username[i] = name[i] - 32;
  }
  static void SetBest(int t, int score, int companion) {
    ZOLT_Score[20 * t] = score;
    ZOLT_Score[20 * t + 10] = companion;
  }

  // The payload a captured address carries, as the server reads it back.
  static std::string Payload(const std::string& address, int game = 527) {
    const std::size_t start = address.find("&Score=");
    if (start == std::string::npos) return "<no score>";
    const scoreprotocol::KeyTable table =
        scoreprotocol::MakeKeyTable(scoreprotocol::kGorbulinKeyword, game);
    return scoreprotocol::Unscramble(table,
                                     scoreprotocol::DecodePlaceholders(address.substr(start + 7)));
  }

  std::vector<std::string> requests;
  int drops = 0;  // calls of ZOLT_DropRequest

 private:
  std::filesystem::path previousDir_;
  std::filesystem::path workDir_;
  ZuHeadlessGame host_;
  ZuGame* savedGame_ = nullptr;
};

// --- Key table and scrambling ---

TEST_F(OnlineTest, KeyTableFollowsKeywordAndGameNumber) {
  const auto keyed = scoreprotocol::MakeKeyTable(scoreprotocol::kGorbulinKeyword, 527);
  EXPECT_EQ(ZOLT_Scramble, keyed);

  SetGameNumber(-527);
  EXPECT_EQ(ZOLT_GameNum, 527);
  EXPECT_EQ(ZOLT_Scramble, keyed);

  SetKeyword(String());  // an empty keyword keeps the table
  EXPECT_EQ(ZOLT_Scramble, keyed);
  SetGameNumber(0);  // so does game number 0
  EXPECT_EQ(ZOLT_Scramble, keyed);

  SetKeyword(S("Keyword"));
  SetGameNumber(528);
  EXPECT_EQ(ZOLT_Scramble, scoreprotocol::MakeKeyTable("Keyword", 528));

  EXPECT_EQ(Scramble(String()), String());
  EXPECT_EQ(Scramble(S("Twelve chars")).size(), 12u);
  // A character beyond one byte counts as a space, not as its low byte ("A" is 0x41).
  EXPECT_EQ(Scramble(u"x\u0141y"), Scramble(S("x y")));
}

TEST_F(OnlineTest, ScramblingGivesTheTextWorkedOutFromTheKeyTableFormula) {
  // Worked out by hand from the game's keyword and number 527: the table starts 43, 3, 84
  // ((0 + 'D' + 527) mod 92, (1 + 'w' + 527) mod 92, (2 + 'k' + 527) mod 92), so "Bob" runs
  // the keys 43, 46, 38 and gives 'B' 34 + 43 -> 77 "m", 'o' 79 + 46 -> 33 "A",
  // 'b' 66 + 38 -> 12 ",". The longer text runs past the table's 64 entries.
  struct Case {
    const char* text;
    const char* scrambled;
  } cases[] = {
      {"Bob", "mA,"},
      {"a}b~c", "0N,P6"},  // "}" and "~" lie outside the alphabet: scrambled as spaces
      {"a b c", "0N,P6"},
      {"20261213034512345{Bob          {0527{0001{0000{480{12{0{0{96{3{ZOLT{",
       "]^Xf`UKP\\^U[[pzw'&'nQy{.2<NCZe(5m/Qr\"_i.OgMd-ImT B1b4TFX>UTj.yAXxxxM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Scramble(S(c.text)), S(c.scrambled));
  }
}

// --- What is sent ---

TEST_F(OnlineTest, PayloadAndAddressForATableOfProfiles) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    bool sent;
    std::string address;  // the address up to "&Score="
    std::string payload;
  };
  const std::string bob = "20261213034512345{Bob          {";
  const Case cases[] = {
      {"three game types", [] {}, true, kPrefix,
       bob + "0527{0001{0000{120{3600{0{0{75{42{ZOLT{"},
      {"no name entered", [] { SetName("Name"); }, false, "", ""},
      {"sending not allowed", [] { ZOLT_AllowName = 0; }, false, "", ""},
      {"no server", [] { ZOLT_ScoreURL.clear(); }, false, "", ""},
      {"negative game number", [] { SetGameNumber(-527); }, true, kPrefix,
       bob + "0527{0001{0000{120{3600{0{0{75{42{ZOLT{"},
      {"empty keyword keeps the table", [] { SetKeyword(String()); }, true, kPrefix,
       bob + "0527{0001{0000{120{3600{0{0{75{42{ZOLT{"},
      {"\"}\" and \"~\" go as spaces", [] { SetName("B}b~"); }, true, kPrefix,
       "20261213034512345{B b          {0527{0001{0000{120{3600{0{0{75{42{ZOLT{"},
      {"one game type, version 2", [] { ZOLT_Levels = 1; ZOLT_GameVersion = 2; }, true, kPrefix,
       bob + "0527{0002{0000{120{3600{ZOLT{"},
      {"identity padded", [] { ZOLT_UserIDA = 5; ZOLT_UserIDB = 7; }, true, kPrefix,
       "00000005000000007{Bob          {0527{0001{0000{120{3600{0{0{75{42{ZOLT{"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetExchange();
    SetBest(1, 120, 3600);
    SetBest(3, 75, 42);
    c.setUp();
    SendScores(0);
    ASSERT_EQ(requests.size(), c.sent ? 1u : 0u);
    EXPECT_EQ(ZOLT_CanSend, c.sent ? 0 : 1);
    if (!c.sent) continue;
    EXPECT_EQ(requests[0].substr(0, c.address.size()), c.address);
    EXPECT_EQ(Payload(requests[0]), c.payload);
    // Nothing after "Score=" could upset a URL.
    const std::string score = requests[0].substr(c.address.size());
    EXPECT_EQ(score.find_first_of("&\\'`\"/>#^{}<|%?+$, "), std::string::npos) << score;
  }
}

TEST_F(OnlineTest, AFiveDigitGameNumberIsWrittenAsItsLastFourDigits) {
  SetGameNumber(10527);
  SendScores(0);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].substr(0, kPrefix.size()), kPrefix);
  // The key table is that of the whole number.
  EXPECT_EQ(Payload(requests[0], 10527).substr(32, 5), "0527{");
}

TEST_F(OnlineTest, PlaceholdersOnlyWhenAskedFor) {
  GetURL(S("http://h/p?x="), S(" {/a&"), 1);
  GetURL(S("http://h/p?x="), S(" {/a&"), 0);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "http://h/p?x=*!U!**!J!**!F!*a*!A!*");
  EXPECT_EQ(requests[1], "http://h/p?x= {/a&");
}

// --- When it is sent ---

TEST_F(OnlineTest, OneRequestInFlightAtATime) {
  SendScores(0);
  SendScores(0);
  EXPECT_EQ(requests.size(), 1u);
  OnHttpRequestComplete(String());  // a failed connection completes with an empty response
  EXPECT_EQ(ZOLT_CanSend, 1);
  SendScores(0);
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(OnlineTest, GamesSendOnTheFirstSixthEleventhAndOnEveryNewBest) {
  // Scores of twelve games; the exchange completes between games.
  const int scores[] = {100, 50, 50, 100, 20, 10, 200, 30, 40, 200, 5, 60};
  std::vector<int> sentAfter;
  for (int g = 0; g < 12; ++g) {
    const std::size_t before = requests.size();
    EnterScore(static_cast<float>(scores[g]), 61.0f);
    if (requests.size() > before) sentAfter.push_back(g + 1);
    OnHttpRequestComplete(String());
  }
  EXPECT_EQ(sentAfter, (std::vector<int>{1, 6, 7, 11}));
  // The last request carries the best of the row at that time.
  EXPECT_EQ(Payload(requests.back()), "20261213034512345{Bob          {0527{0001{0000{200{61{0{0{0{0{ZOLT{");
}

TEST_F(OnlineTest, AGameEndingWhileARequestIsInFlightSendsNothing) {
  SendScores(0);
  EnterScore(500.0f, 1.0f);  // a new best, but the first request has not come back
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(OnlineTest, ARequestThatNeverCompletesIsDroppedAfterAMinute) {
  SendScores(0);
  for (int u = 1; u < kRequestPatience; ++u) UpdateOnline();
  EXPECT_EQ(ZOLT_CanSend, 0);
  EXPECT_EQ(drops, 0);
  UpdateOnline();
  EXPECT_EQ(ZOLT_CanSend, 1);
  EXPECT_EQ(drops, 1);  // given up for good: its connection is let go
  SendScores(0);
  EXPECT_EQ(requests.size(), 2u);
  // A request that completes in time restarts the count for the next one.
  OnHttpRequestComplete(String());
  for (int u = 0; u < 10; ++u) UpdateOnline();
  SendScores(0);
  for (int u = 1; u < kRequestPatience; ++u) UpdateOnline();
  EXPECT_EQ(ZOLT_CanSend, 0);
}

TEST_F(OnlineTest, TheGiveUpAgeIsSettable) {
  ZOLT_RequestPatience = 5;
  SendScores(0);
  for (int u = 1; u < 5; ++u) UpdateOnline();
  EXPECT_EQ(ZOLT_CanSend, 0);
  UpdateOnline();
  EXPECT_EQ(ZOLT_CanSend, 1);
  EXPECT_EQ(drops, 1);
  for (int u = 0; u < 20; ++u) UpdateOnline();  // nothing in flight: nothing more to drop
  EXPECT_EQ(drops, 1);
  // Abandoning by hand drops too, and restarts the count for the next request.
  SendScores(0);
  for (int u = 1; u < 5; ++u) UpdateOnline();
  AbandonRequest();
  EXPECT_EQ(drops, 2);
  EXPECT_EQ(ZOLT_CanSend, 1);
  SendScores(0);
  for (int u = 1; u < 5; ++u) UpdateOnline();
  EXPECT_EQ(ZOLT_CanSend, 0);
  EXPECT_EQ(requests.size(), 3u);
}

TEST_F(OnlineTest, WithoutAWayToRequestNothingStaysInFlight) {
  ZOLT_OpenRequest = nullptr;
  SendScores(0);
  EXPECT_EQ(ZOLT_CanSend, 1);
}

// --- The reply ---

std::string Reply(const std::vector<std::pair<int, std::string>>& set) {
  std::vector<std::string> fields(64, "x");
  fields[0] = "OnlineScores";
  for (const auto& [index, value] : set) fields[index] = value;
  std::string out = fields[0];
  for (std::size_t i = 1; i < fields.size(); ++i) out += "{" + fields[i];
  return out;
}

TEST_F(OnlineTest, ReplyFieldsLandInTheOnlineTables) {
  ZOLT_CanSend = 0;
  OnHttpRequestComplete(S(Reply({{1, "99"}, {2, "Ann"}, {3, "900"}, {4, "7"}, {5, "Mallory"},
                                 {6, "Bea"}, {7, "800"}, {24, "Cid"}, {25, "700"},
                                 {62, "Last"}, {63, "11"}})));
  EXPECT_EQ(ZOLT_CanSend, 1);
  EXPECT_EQ(ZOLT_OnlineBoard, 1);
  EXPECT_EQ(ZOLT_OnName[20], S("Ann"));
  EXPECT_EQ(ZOLT_OnScore[20], 900);
  EXPECT_EQ(ZOLT_OnName[21], S("Bea"));
  EXPECT_EQ(ZOLT_OnScore[21], 800);
  EXPECT_EQ(ZOLT_OnName[40], S("Cid"));
  EXPECT_EQ(ZOLT_OnScore[40], 700);
  EXPECT_EQ(ZOLT_OnName[64], S("Last"));
  EXPECT_EQ(ZOLT_OnScore[64], 11);
  EXPECT_EQ(ZOLT_OnScore[22], 0);  // "x" is no number
}

TEST_F(OnlineTest, HostileRepliesChangeNothingButTheOnlineTables) {
  SetBest(1, 120, 3600);
  const auto score = ZOLT_Score;
  const auto name = ZOLT_Username;
  const auto set = ZOLT_Set;

  // A short reply with a long name, control characters and a character beyond one byte.
  OnHttpRequestComplete(u"OnlineScores{1{A\x7f\nB\u20ac very long name{12abc{z{z{Bo");
  EXPECT_EQ(ZOLT_OnlineBoard, 1);
  EXPECT_EQ(ZOLT_OnName[20], S("A  B? very lo"));
  EXPECT_EQ(ZOLT_OnScore[20], 12);
  EXPECT_EQ(ZOLT_OnName[21], S("Bo"));
  EXPECT_EQ(ZOLT_OnScore[21], 0);
  EXPECT_EQ(ZOLT_OnName[22], String());
  EXPECT_EQ(ZOLT_OnName[64], String());

  // Not a reply at all: the tables and the board stay.
  ZOLT_CanSend = 0;
  OnHttpRequestComplete(S("<html>502 Bad Gateway</html>"));
  EXPECT_EQ(ZOLT_CanSend, 1);
  EXPECT_EQ(ZOLT_OnlineBoard, 1);
  EXPECT_EQ(ZOLT_OnName[20], S("A  B? very lo"));

  // Starts like a reply but field 0 differs: the board is cleared.
  OnHttpRequestComplete(S("OnlineScoresV2{1{Eve{999"));
  EXPECT_EQ(ZOLT_OnlineBoard, 0);
  EXPECT_EQ(ZOLT_OnScore[20], 12);

  // Many fields and huge numbers.
  std::string big = "OnlineScores";
  for (int i = 0; i < 100000; ++i) big += "{99999999999999";
  OnHttpRequestComplete(S(big));
  EXPECT_EQ(ZOLT_OnScore[20], INT_MAX);
  EXPECT_EQ(ZOLT_OnScore[80], 0);  // only game types 1..3 are read

  EXPECT_EQ(ZOLT_Score, score);
  EXPECT_EQ(ZOLT_Username, name);
  EXPECT_EQ(ZOLT_Set, set);
}

// --- The server's base URL ---

TEST_F(OnlineTest, BaseUrlFromCommandLineThenEnvironmentThenDefault) {
  struct Case {
    const char* what;
    std::optional<std::string> commandLine;
    const char* environment;  // nullptr: unset
    const char* url;
  };
  const Case cases[] = {
      {"default", std::nullopt, nullptr, "http://127.0.0.1:8527/"},
      {"environment", std::nullopt, "http://env.test:9000/", "http://env.test:9000/"},
      {"environment without final slash", std::nullopt, " http://env.test/x ", "http://env.test/x/"},
      {"environment empty: off", std::nullopt, "", ""},
      {"command line first", std::string("http://cl.test/"), "http://env.test/", "http://cl.test/"},
      {"command line empty: off", std::string(""), "http://env.test/", ""},
      {"blank: off", std::string("  "), nullptr, ""},
  };
  const char* saved = std::getenv("GORBULIN_SCORE_URL");
  const std::string savedValue = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.environment) {
      setenv("GORBULIN_SCORE_URL", c.environment, 1);
    } else {
      unsetenv("GORBULIN_SCORE_URL");
    }
    EXPECT_EQ(Narrow(ResolveScoreURL(c.commandLine)), c.url);
  }
  if (saved) {
    setenv("GORBULIN_SCORE_URL", savedValue.c_str(), 1);
  } else {
    unsetenv("GORBULIN_SCORE_URL");
  }
}

}  // namespace
