// online_test.cpp: the game's part in the online score exchange, with requests captured where
// the kit hands them over: the forced send at the end of an update, resuming, a request that
// never completes, and the send after a finished game.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "game_harness.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "net/score_protocol.h"

using namespace harness;

namespace {

class GameOnlineTest : public ::testing::Test {
 protected:
  Harness& h = Harness::Get();
  std::vector<std::string> requests;

  void SetUp() override {
    // A finished game saves the profile in the working directory.
    home_ = std::filesystem::current_path();
    scratch_ = std::filesystem::temp_directory_path() / ("gorbulin_online_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_);
    std::filesystem::current_path(scratch_);

    ResetToPlay();
    zolt::ZOLT_GameMode = 0;
    zolt::ZOLT_Username.fill(0);
    const std::string name = "Ada";
    for (std::size_t i = 0; i < name.size(); ++i) zolt::ZOLT_Username[i] = name[i] - 32;
    zolt::ZOLT_Score.fill(0);
    zolt::ZOLT_Set[zolt::GamesPlayed] = 0;
    zolt::ZOLT_AllowName = 1;
    zolt::ZOLT_CanSend = 1;
    zolt::ZOLT_ForceSend = 0;
    zolt::ZOLT_ScoreURL = S("http://scores.test/");
    savedOpen_ = zolt::ZOLT_OpenRequest;
    zolt::ZOLT_OpenRequest = [this](const String& address) { requests.push_back(Narrow(address)); };
  }
  void TearDown() override {
    zolt::ZOLT_OpenRequest = savedOpen_;
    zolt::ZOLT_CanSend = 1;
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(scratch_);
  }

 private:
  std::filesystem::path home_, scratch_;
  std::function<void(const String&)> savedOpen_;
};

TEST_F(GameOnlineTest, TheForcedSendGoesOutAtTheEndOfTheNextUpdate) {
  zolt::ZOLT_CanSend = 0;  // even while a request is in flight
  zolt::ZOLT_ForceSend = 1;
  h.Update();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("http://scores.test/Scores.php?Game=0527&Score=", 0), 0u);
  EXPECT_EQ(zolt::ZOLT_ForceSend, 0);
  EXPECT_EQ(zolt::ZOLT_CanSend, 0);
  h.Update(3);
  EXPECT_EQ(requests.size(), 1u);

  // Without a name (the default "Name", shown as "Enter Name") the forced send is dropped too.
  zolt::ZOLT_Username.fill(0);
  zolt::ZOLT_Username[0] = 'N' - 32;
  zolt::ZOLT_Username[1] = 'a' - 32;
  zolt::ZOLT_Username[2] = 'm' - 32;
  zolt::ZOLT_Username[3] = 'e' - 32;
  zolt::ZOLT_ForceSend = 1;
  h.Update();
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(zolt::ZOLT_ForceSend, 0);
}

TEST_F(GameOnlineTest, ConfirmingANameSendsTheScoresWithIt) {
  zolt::ZOLT_CanSend = 0;  // a request of the old name is still out
  zolt::ZOLT_OptCred = 3;  // the name entry screen over the menu
  Harness::Hold(KEY_ENTER);
  h.Update();
  Harness::ReleaseAll();
  EXPECT_EQ(zolt::ZOLT_OptCred, 0);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(zolt::ZOLT_ForceSend, 0);
  const std::size_t score = requests[0].find("&Score=");
  ASSERT_NE(score, std::string::npos);
  const std::string payload = scoreprotocol::Unscramble(
      scoreprotocol::MakeKeyTable(scoreprotocol::kGorbulinKeyword, 527),
      scoreprotocol::DecodePlaceholders(requests[0].substr(score + 7)));
  EXPECT_EQ(payload.substr(18, 14), "Ada          {");
}

TEST_F(GameOnlineTest, ResumingLetsSendingStartAgain) {
  zolt::SendScores(0);
  EXPECT_EQ(zolt::ZOLT_CanSend, 0);
  h.host->SuspendGame();
  h.host->ResumeGame();
  EXPECT_EQ(zolt::ZOLT_CanSend, 1);
  zolt::SendScores(0);
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(GameOnlineTest, ARequestThatNeverCompletesIsGivenUpAfterAMinuteOfUpdates) {
  zolt::SendScores(0);
  h.Update(zolt::kRequestPatience - 1);
  EXPECT_EQ(zolt::ZOLT_CanSend, 0);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_CanSend, 1);
}

TEST_F(GameOnlineTest, TheFirstFinishedGameSendsItsScore) {
  game::world.plr.PlrScore = 250;
  game::world.plr.PlrWinTicks = 99;
  zolt::ZOLT_GameType = 2;
  zolt::ZOLT_GameMode = 1;  // leaving a game: GotoMenu records it
  h.Update();
  EXPECT_EQ(zolt::ZOLT_GameMode, 0);
  ASSERT_EQ(requests.size(), 1u);
  const std::size_t score = requests[0].find("&Score=");
  ASSERT_NE(score, std::string::npos);
  const std::string payload = scoreprotocol::Unscramble(
      scoreprotocol::MakeKeyTable(scoreprotocol::kGorbulinKeyword, 527),
      scoreprotocol::DecodePlaceholders(requests[0].substr(score + 7)));
  EXPECT_EQ(payload.substr(32), "0527{0001{0000{0{0{250{99{0{0{ZOLT{");
}

}  // namespace
