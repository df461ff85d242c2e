// online_server_test.cpp: the game against the real score server: the game's own SendScores goes
// through the HTTP client to gorbulin-scores (its library, in this process, on a loopback port
// with a fresh SQLite store), and the server's tables come back into ZOLT_OnScore and ZOLT_OnName.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "game_harness.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "server/http_front.h"
#include "server/score_service.h"
#include "server/score_store.h"

using namespace harness;

namespace {

// The score server on 127.0.0.1 and a free port, its store in a scratch folder.
class RealServer {
 public:
  explicit RealServer(const std::filesystem::path& folder)
      : store_(scoreserver::ScoreStore::Open((folder / "scores.sqlite").string())),
        limiter_(0, 60),
        service_(*store_, limiter_) {
    scoreserver::FrontOptions options;
    options.port = 0;
    options.threads = 4;
    front_ = std::make_unique<scoreserver::HttpFront>(service_, options);
    std::string error;
    listening = front_->Listen(error);
    if (listening) thread_ = std::thread([this] { front_->Run(); });
  }
  ~RealServer() {
    if (listening) {
      front_->Stop();
      thread_.join();
    }
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(front_->Port()) + "/"; }

  bool listening = false;

 private:
  std::unique_ptr<scoreserver::ScoreStore> store_;
  scoreserver::RateLimiter limiter_;
  scoreserver::ScoreService service_;
  std::unique_ptr<scoreserver::HttpFront> front_;
  std::thread thread_;
};

class ServerExchangeTest : public ::testing::Test {
 protected:
  Harness& h = Harness::Get();

  void SetUp() override {
    home_ = std::filesystem::current_path();
    scratch_ = std::filesystem::temp_directory_path() / ("gorbulin_server_e2e_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_);
    std::filesystem::current_path(scratch_);
    ResetToPlay();
    zolt::ZOLT_GameMode = 0;
    zolt::ZOLT_OnScore.fill(0);
    zolt::ZOLT_OnName.fill(String());
    zolt::ZOLT_OnlineBoard = 0;
    zolt::ZOLT_CanSend = 1;
    zolt::ZOLT_Score.fill(0);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(scratch_);
  }

  // One player's exchange: name, identity and best scores set, SendScores, then updates until
  // the reply is in (false if it is not within 30 s: a guard against a hang, not a timing check).
  bool Exchange(const std::string& name, int idB, int easy, int easyCompanion, int hard, int hardCompanion) {
    zolt::ZOLT_Username.fill(0);
    for (std::size_t i = 0; i < name.size(); ++i) zolt::ZOLT_Username[i] = name[i] - 32;
    zolt::ZOLT_UserIDA = 20261213;
    zolt::ZOLT_UserIDB = idB;
    zolt::ZOLT_Score[20] = easy;
    zolt::ZOLT_Score[30] = easyCompanion;
    zolt::ZOLT_Score[60] = hard;
    zolt::ZOLT_Score[70] = hardCompanion;
    zolt::SendScores(0);
    if (zolt::ZOLT_CanSend != 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (zolt::ZOLT_CanSend != 1) {
      if (std::chrono::steady_clock::now() > end) return false;
      h.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::filesystem::path scratch_;

 private:
  std::filesystem::path home_;
};

TEST_F(ServerExchangeTest, TheGamesScoresComeBackInTheServersTables) {
  RealServer server(scratch_);
  ASSERT_TRUE(server.listening);
  zolt::ZOLT_ScoreURL = S(server.Url());

  // Two players: each exchange stores the player's bests and answers with the tables so far.
  ASSERT_TRUE(Exchange("Ada", 100000001, 480, 150, 0, 0));
  EXPECT_EQ(zolt::ZOLT_OnlineBoard, 1);
  EXPECT_EQ(zolt::ZOLT_OnName[20], S("Ada          "));
  EXPECT_EQ(zolt::ZOLT_OnScore[20], 480);

  ASSERT_TRUE(Exchange("Grace", 100000002, 700, 200, 96, 50));
  EXPECT_EQ(zolt::ZOLT_OnName[20], S("Grace        "));
  EXPECT_EQ(zolt::ZOLT_OnScore[20], 700);
  EXPECT_EQ(zolt::ZOLT_OnName[21], S("Ada          "));
  EXPECT_EQ(zolt::ZOLT_OnScore[21], 480);
  EXPECT_EQ(zolt::ZOLT_OnScore[22], 0);  // nobody in third place
  EXPECT_EQ(zolt::ZOLT_OnName[60], S("Grace        "));
  EXPECT_EQ(zolt::ZOLT_OnScore[60], 96);
  EXPECT_EQ(zolt::ZOLT_OnScore[40], 0);  // nobody has played Normal
  EXPECT_EQ(zolt::ZOLT_Score[20], 700);  // the reply never reaches the profile
}

}  // namespace
