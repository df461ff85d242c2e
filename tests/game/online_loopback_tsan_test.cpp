// online_loopback_tsan_test.cpp: the game's score exchange end to end on the loopback interface:
// the game's own send through the real HTTP client to a small server run by the test, which
// records the request and answers, refuses, never answers or answers garbage. Whatever the
// server does, the game keeps updating and sends again later.
// It also runs built with ThreadSanitizer, as the exchange crosses the client's worker threads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game_harness.h"
#include "kit/menu.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "kit/text.h"
#include "net/async_event.h"
#include "net/http_request.h"
#include "net/score_protocol.h"
#include "net/socket.h"

using namespace harness;

namespace {

// A listening socket on 127.0.0.1 and an ephemeral port.
int ListenLoopback(int& port, bool listening = true) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (listening) listen(fd, 8);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  port = ntohs(address.sin_port);
  return fd;
}

// A score server stand-in on its own thread. Every connection's request is read up to its blank
// line and recorded; then the server writes `answer` and closes, or (silent) keeps the
// connection open without a word until it is destroyed.
class StubServer {
 public:
  StubServer(std::string answer, bool silent = false) : answer_(std::move(answer)), silent_(silent) {
    listenFd_ = ListenLoopback(port);
    thread_ = std::thread([this] { Run(); });
  }
  ~StubServer() {
    stop_ = true;
    thread_.join();
    for (int fd : held_) close(fd);
    close(listenFd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  int port = 0;

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listenFd_, POLLIN, 0};
      if (poll(&p, 1, 20) != 1) continue;
      const int peer = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      std::string text;
      while (!stop_ && text.find("\r\n\r\n") == std::string::npos) {
        pollfd q{peer, POLLIN, 0};
        if (poll(&q, 1, 20) != 1) continue;
        char chunk[4096];
        const ssize_t n = recv(peer, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(text);
      }
      if (silent_) {
        held_.push_back(peer);
        continue;
      }
      std::size_t sent = 0;
      while (sent < answer_.size()) {
        const ssize_t n = send(peer, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(peer);
    }
  }

  std::string answer_;
  bool silent_;
  int listenFd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> held_;  // silent connections, touched by the server thread only
};

// A server whose reply never ends: each request is answered with a status line and then one
// byte every `interval` for as long as the client keeps the connection. It closes a connection
// as soon as the client has closed its end.
class TrickleServer {
 public:
  explicit TrickleServer(std::chrono::milliseconds interval) : interval_(interval) {
    listenFd_ = ListenLoopback(port);
    thread_ = std::thread([this] { Run(); });
  }
  ~TrickleServer() {
    stop_ = true;
    thread_.join();
    for (const Connection& c : connections_) {
      if (c.fd >= 0) close(c.fd);
    }
    close(listenFd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  // Bytes trickled to the n-th connection (from 0), -1 before it was accepted.
  int Trickled(std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    return n < connections_.size() ? connections_[n].trickled : -1;
  }
  // Whether the client has closed the n-th connection.
  bool Closed(std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    return n < connections_.size() && connections_[n].fd < 0;
  }
  // Connections the client has not closed.
  int Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                          [](const Connection& c) { return c.fd >= 0; }));
  }

  int port = 0;

 private:
  struct Connection {
    int fd = -1;
    std::string request;
    int trickled = -1;  // -1 until the request has been read and the status line sent
  };

  void Run() {
    auto next = std::chrono::steady_clock::now() + interval_;
    while (!stop_) {
      std::vector<pollfd> polled{{listenFd_, POLLIN, 0}};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // A closed connection keeps its place with fd -1, which poll skips.
        for (const Connection& c : connections_) polled.push_back({c.fd, POLLIN, 0});
      }
      poll(polled.data(), polled.size(), 5);
      std::lock_guard<std::mutex> lock(mutex_);
      if (polled[0].revents & POLLIN) {
        const int peer = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer >= 0) connections_.push_back({peer, std::string(), -1});
      }
      for (std::size_t i = 1; i < polled.size(); ++i) {
        Connection& c = connections_[i - 1];
        if (c.fd < 0 || polled[i].revents == 0) continue;
        char chunk[4096];
        const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
          Drop(c);
          continue;
        }
        c.request.append(chunk, static_cast<std::size_t>(n));
        if (c.trickled < 0 && c.request.find("\r\n\r\n") != std::string::npos) {
          const std::string status = "HTTP/1.0 200 OK\r\n\r\n";
          if (send(c.fd, status.data(), status.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(status.size())) {
            Drop(c);
          } else {
            c.trickled = 0;
          }
        }
      }
      if (std::chrono::steady_clock::now() < next) continue;
      next += interval_;
      for (Connection& c : connections_) {
        if (c.fd < 0 || c.trickled < 0) continue;
        if (send(c.fd, "x", 1, MSG_NOSIGNAL) == 1) {
          ++c.trickled;
        } else {
          Drop(c);
        }
      }
    }
  }
  static void Drop(Connection& c) {
    close(c.fd);
    c.fd = -1;
  }

  const std::chrono::milliseconds interval_;
  int listenFd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Connection> connections_;
};

// Entries of a /proc folder: open descriptors or threads of this process.
int CountEntries(const char* folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++n;
  }
  return n;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GORBULIN_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GORBULIN_SANITIZED_HEAP 1
#endif
#ifdef GORBULIN_SANITIZED_HEAP
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the program has allocated and not yet freed.
long long HeapInUse() {
#ifdef GORBULIN_SANITIZED_HEAP
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

std::string Http(const std::string& body, const std::string& status = "200 OK") {
  return "HTTP/1.0 " + status + "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

// The reply of a server whose tables hold one name per game type, with descending scores.
std::string TableReply() {
  std::vector<scoreprotocol::OnlineTable> tables(3);
  const char* names[] = {"Easy Ed", "Normal Nia", "Hard Hal"};
  for (int t = 0; t < 3; ++t) {
    for (int e = 0; e < scoreprotocol::kPlaces; ++e) {
      tables[t][e] = {e == 0 ? names[t] : "Place " + std::to_string(e + 1), 1000 * (t + 1) - 100 * e, 61};
    }
  }
  return scoreprotocol::BuildReply(tables);
}

// The text lines the last update published in the font (slot 99) left of x1, top to bottom,
// each read left to right from the glyphs on one row (a space has no glyph).
std::vector<std::string> TextLines(float x1) {
  std::vector<ImageRecord> glyphs;
  for (const ImageRecord& g : PublishedImages(99)) {
    if (g.x < x1) glyphs.push_back(g);
  }
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const ImageRecord& a, const ImageRecord& b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
  });
  std::vector<std::string> lines;
  float y = NAN;
  for (const ImageRecord& g : glyphs) {
    if (lines.empty() || g.y != y) lines.emplace_back();
    y = g.y;
    lines.back() += static_cast<char>(g.frame + 32);
  }
  return lines;
}

class LoopbackTest : public ::testing::Test {
 protected:
  Harness& h = Harness::Get();

  void SetUp() override {
    home_ = std::filesystem::current_path();
    scratch_ = std::filesystem::temp_directory_path() / ("gorbulin_loopback_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_);
    std::filesystem::current_path(scratch_);

    ResetToPlay();
    zolt::ZOLT_GameMode = 0;
    zolt::ZOLT_Username.fill(0);
    const std::string name = "Ada Lovelace";
    for (std::size_t i = 0; i < name.size(); ++i) zolt::ZOLT_Username[i] = name[i] - 32;
    zolt::ZOLT_UserIDA = 20261213;
    zolt::ZOLT_UserIDB = 45959001;
    zolt::ZOLT_Score.fill(0);
    zolt::ZOLT_Score[20] = 480;  // Easy: best 480, companion 12
    zolt::ZOLT_Score[30] = 12;
    zolt::ZOLT_Score[60] = 96;  // Hard
    zolt::ZOLT_Score[70] = 3;
    zolt::ZOLT_OnScore.fill(0);
    zolt::ZOLT_OnName.fill(String());
    zolt::ZOLT_OnlineBoard = 0;
    zolt::ZOLT_CanSend = 1;
    zolt::ZOLT_ForceSend = 0;
    net::SetIoTimeout(std::chrono::milliseconds(300));  // a silent server is given up on soon
  }
  void TearDown() override {
    h.game->DropRequest();
    zolt::ZOLT_RequestPatience = zolt::kRequestPatience;
    net::SetIoTimeout(net::kDefaultIoTimeout);
    zolt::ZOLT_CanSend = 1;
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(scratch_);
  }

  // Updates the game until done() holds; false if it does not within 30 s (a guard against a
  // hang, not a timing check). Returns the updates run.
  bool UpdateUntil(const std::function<bool()>& done, int* updates = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int count = 0;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      h.Update();
      ++count;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (updates) *updates = count;
    return true;
  }

  // Delivers completions without running updates (the give-up age does not grow) until done()
  // holds; false if it does not within 30 s.
  static bool DispatchUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      asyncevent::UpdateAsyncEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // The forced send (as after name entry), then updates until the request has completed.
  bool SendAndWait(const std::string& url) {
    zolt::ZOLT_ScoreURL = S(url);
    zolt::ZOLT_ForceSend = 1;
    h.Update();
    if (zolt::ZOLT_ForceSend != 0) return false;
    return UpdateUntil([] { return zolt::ZOLT_CanSend == 1; });
  }

 private:
  std::filesystem::path home_, scratch_;
};

TEST_F(LoopbackTest, TheServerGetsThePayloadAndItsTablesReachTheGame) {
  StubServer server(Http(TableReply()));
  ASSERT_TRUE(SendAndWait(server.Url()));

  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& text = requests[0];
  const std::string head = "GET /Scores.php?Game=0527&Score=";
  ASSERT_EQ(text.rfind(head, 0), 0u) << text;
  const std::size_t lineEnd = text.find(" HTTP/1.0\r\n");
  ASSERT_NE(lineEnd, std::string::npos);
  EXPECT_NE(text.find("\r\nHost: 127.0.0.1\r\n\r\n"), std::string::npos);
  const std::string query = text.substr(text.find('?') + 1, lineEnd - text.find('?') - 1);
  const auto payload = scoreprotocol::ReadRequest(query, scoreprotocol::kGorbulinKeyword);
  ASSERT_TRUE(payload.has_value()) << query;
  EXPECT_EQ(payload->identity, "20261213045959001");
  EXPECT_EQ(payload->name, "Ada Lovelace ");
  EXPECT_EQ(payload->game, 527);
  EXPECT_EQ(payload->scores, (std::vector<scoreprotocol::BestScore>{{480, 12}, {0, 0}, {96, 3}}));

  EXPECT_EQ(zolt::ZOLT_OnlineBoard, 1);
  EXPECT_EQ(zolt::ZOLT_OnName[20], S("Easy Ed"));
  EXPECT_EQ(zolt::ZOLT_OnScore[20], 1000);
  EXPECT_EQ(zolt::ZOLT_OnName[24], S("Place 5"));
  EXPECT_EQ(zolt::ZOLT_OnScore[24], 600);
  EXPECT_EQ(zolt::ZOLT_OnName[40], S("Normal Nia"));
  EXPECT_EQ(zolt::ZOLT_OnScore[60], 3000);
  EXPECT_EQ(zolt::ZOLT_Score[20], 480);  // the profile is untouched

  // The title's difficulty menu on Normal: the online board, mirrored into the left half,
  // shows Normal's table.
  zolt::ZOLT_Font = 99;
  zolt::ZOLT_ImgD[99] = 128;
  zolt::ZOLT_MenuPos[zolt::MenuShown] = 2;
  zolt::ZOLT_MenuPos[zolt::MenuLevelPick] = 1;
  h.Update(30);  // the backdrop opens and the boards slide in
  const std::vector<std::string> lines = TextLines(static_cast<float>(zolt::jscrw / 2));
  for (const char* row : {"Online", "NormalNia", "2000", "Place2", "1900", "Place5", "1600"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << row << " in " << ::testing::PrintToString(lines);
  }
}

TEST_F(LoopbackTest, AtStartUpThePlayersScoresGoToTheServerFromTheEnvironment) {
  StubServer server(Http(TableReply()));
  const char* saved = std::getenv("GORBULIN_SCORE_URL");
  const std::string savedValue = saved ? saved : "";
  setenv("GORBULIN_SCORE_URL", server.Url().c_str(), 1);

  // A profile without a name sends nothing.
  zolt::ZOLT_Username.fill(0);
  zolt::NewUser();
  zolt::Save();
  h.game->OnCreate();
  EXPECT_EQ(zolt::ZOLT_ScoreURL, S(server.Url()));
  EXPECT_EQ(zolt::ZOLT_CanSend, 1);
  h.Update(3);
  EXPECT_TRUE(server.Requests().empty());

  // One with a name sends while the game is created and takes the reply in a later update.
  const std::string name = "Grace";
  for (std::size_t i = 0; i < 13; ++i) zolt::ZOLT_Username[i] = i < name.size() ? name[i] - 32 : 0;
  zolt::Save();
  h.game->OnCreate();
  EXPECT_EQ(zolt::ZOLT_CanSend, 0);
  EXPECT_EQ(zolt::ZOLT_ForceSend, 0);
  ASSERT_TRUE(UpdateUntil([] { return zolt::ZOLT_CanSend == 1; }));
  EXPECT_EQ(zolt::ZOLT_OnlineBoard, 1);
  EXPECT_EQ(zolt::ZOLT_OnName[40], S("Normal Nia"));
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::size_t query = requests[0].find('?') + 1;
  const auto payload = scoreprotocol::ReadRequest(
      requests[0].substr(query, requests[0].find(' ', query) - query), scoreprotocol::kGorbulinKeyword);
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->name, "Grace        ");

  if (saved) {
    setenv("GORBULIN_SCORE_URL", savedValue.c_str(), 1);
  } else {
    unsetenv("GORBULIN_SCORE_URL");
  }
}

TEST_F(LoopbackTest, FailingServersOnlyDelayTheNextSend) {
  static const char kNotHttp[] = "\0\xff\x01garbage\r\n\r\nOnlineScores{1{X{9";
  int closedPort = 0;
  close(ListenLoopback(closedPort, false));  // nothing listens there: connections are refused
  struct Case {
    const char* what;
    std::string answer;
    bool silent;
    bool refused;
    int board;           // ZOLT_OnlineBoard afterwards (1 before)
    const char* first;   // name of Easy's first place afterwards
    int firstScore;
  };
  const Case cases[] = {
      {"refused", "", false, true, 1, "Easy Ed", 1000},
      {"never answers", "", true, false, 1, "Easy Ed", 1000},
      {"closes at once", "", false, false, 1, "Easy Ed", 1000},
      {"not HTTP", std::string(kNotHttp, sizeof kNotHttp - 1), false, false, 1, "Easy Ed", 1000},
      {"server error page", Http("<html>Internal error</html>", "500 Internal Server Error"), false,
       false, 1, "Easy Ed", 1000},
      {"another reply format", Http("OnlineScoresV9{1{Eve{999"), false, false, 0, "Easy Ed", 1000},
      // An escape sequence, a name far too long, a score that is no plain number, and the rest
      // of the fields missing.
      {"hostile reply", Http("OnlineScores{1{\x1b[2J" + std::string(5000, 'A') + "{1e99{{x{"), false,
       false, 1, " [2JAAAAAAAAA", 1},
  };
  StubServer good(Http(TableReply()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A working exchange first, so there are tables to keep or lose.
    ASSERT_TRUE(SendAndWait(good.Url()));
    ASSERT_EQ(zolt::ZOLT_OnlineBoard, 1);

    std::unique_ptr<StubServer> bad;
    std::string url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    if (!c.refused) {
      bad = std::make_unique<StubServer>(c.answer, c.silent);
      url = bad->Url();
    }
    zolt::ZOLT_ScoreURL = S(url);
    zolt::ZOLT_ForceSend = 1;
    int updates = 0;
    ASSERT_TRUE(UpdateUntil([] { return zolt::ZOLT_ForceSend == 0 && zolt::ZOLT_CanSend == 1; }, &updates));
    EXPECT_GT(updates, 0);  // the game kept updating while the request was out
    if (bad) {
      EXPECT_EQ(bad->Requests().size(), 1u);
    }
    EXPECT_EQ(zolt::ZOLT_OnlineBoard, c.board);
    EXPECT_EQ(zolt::ZOLT_OnName[20], S(c.first));
    EXPECT_EQ(zolt::ZOLT_OnScore[20], c.firstScore);
    EXPECT_EQ(zolt::ZOLT_Score[20], 480);
  }
  // After all that, the next exchange goes out and is taken in.
  ASSERT_TRUE(SendAndWait(good.Url()));
  EXPECT_EQ(zolt::ZOLT_OnlineBoard, 1);
  EXPECT_EQ(good.Requests().size(), 8u);
}

TEST_F(LoopbackTest, TwentyGiveUpsOnATricklingServerLeaveNoDescriptorsThreadsOrMemoryBehind) {
  TrickleServer server(std::chrono::milliseconds(50));
  zolt::ZOLT_ScoreURL = S(server.Url());
  zolt::ZOLT_RequestPatience = 20;
  // Long enough that no receive runs out between two trickled bytes: only giving up ends them.
  net::SetIoTimeout(std::chrono::seconds(10));
  // Whatever earlier tests left on the event sources is done first.
  ASSERT_TRUE(UpdateUntil([] { return asyncevent::SourceCount() == 0; }));
  const int descriptors = CountEntries("/proc/self/fd");
  const int threads = CountEntries("/proc/self/task");
  const long long heap = HeapInUse();

  std::vector<std::weak_ptr<HttpRequest>> givenUp;
  for (std::size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(zolt::ZOLT_CanSend, 1);
    zolt::SendScores(0);
    ASSERT_EQ(zolt::ZOLT_CanSend, 0);
    ASSERT_NE(h.game->request, nullptr);
    givenUp.push_back(h.game->request);
    ASSERT_TRUE(DispatchUntil([&] { return server.Trickled(i) >= 2; }));  // the reply trickles
    ASSERT_TRUE(UpdateUntil([] { return zolt::ZOLT_CanSend == 1; }));
    EXPECT_EQ(h.game->request, nullptr);
  }
  // Workers return and their operations let go of the requests and buffers after their last
  // completions, a few updates later.
  const auto released = [&] {
    return std::all_of(givenUp.begin(), givenUp.end(), [](const auto& r) { return r.expired(); }) &&
           CountEntries("/proc/self/fd") == descriptors && CountEntries("/proc/self/task") == threads &&
           asyncevent::SourceCount() == 0;
  };
  EXPECT_TRUE(UpdateUntil(released));
  EXPECT_EQ(server.Open(), 0);  // the game closed every connection
  EXPECT_EQ(CountEntries("/proc/self/fd"), descriptors);
  EXPECT_EQ(CountEntries("/proc/self/task"), threads);
  for (const auto& request : givenUp) EXPECT_TRUE(request.expired());
  // Twenty kept requests would hold 20 KiB of buffers each.
  EXPECT_LT(HeapInUse() - heap, 64 * 1024);
}

TEST_F(LoopbackTest, ARequestTheGameStoppedWaitingForIsClosedAndItsCompletionChangesNothing) {
  TrickleServer server(std::chrono::milliseconds(50));
  zolt::ZOLT_ScoreURL = S(server.Url());
  net::SetIoTimeout(std::chrono::seconds(10));
  struct Case {
    const char* name;
    std::function<void()> stopWaiting;
  };
  const Case cases[] = {
      {"forced send", [&] {
         zolt::ZOLT_ForceSend = 1;
         h.Update();
       }},
      {"resume", [&] {
         h.host->SuspendGame();
         h.host->ResumeGame();
       }},
      {"quitting", [&] { h.game->OnEnd(); }},
  };
  std::size_t connection = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zolt::ZOLT_CanSend = 1;
    zolt::SendScores(0);
    const std::shared_ptr<HttpRequest> old = h.game->request;
    ASSERT_NE(old, nullptr);
    const std::size_t oldConnection = connection++;
    ASSERT_TRUE(DispatchUntil([&] { return server.Trickled(oldConnection) >= 1; }));

    c.stopWaiting();
    EXPECT_NE(h.game->request, old);
    EXPECT_TRUE(UpdateUntil([&] { return server.Closed(oldConnection); }));
    if (h.game->request == nullptr) {
      zolt::ZOLT_CanSend = 1;
      zolt::SendScores(0);  // a new request, as the next game would send
    }
    ++connection;
    const std::shared_ptr<HttpRequest> current = h.game->request;
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(zolt::ZOLT_CanSend, 0);

    // The old request's completion, should it ever be called, is not the one the game waits
    // for: sending stays blocked for the new one, and the new one is still kept.
    h.game->OnHttpRequestComplete(old);
    EXPECT_EQ(zolt::ZOLT_CanSend, 0);
    EXPECT_EQ(h.game->request, current);
    h.game->DropRequest();
    EXPECT_TRUE(UpdateUntil([&] { return server.Closed(connection - 1); }));
  }
}

}  // namespace
