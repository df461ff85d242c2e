// hostile_test.cpp: gorbulin-scores against clients that try to take it down with little
// traffic: silent connections, unsent bodies, request lines that never end, paths thousands of
// segments deep, floods of unfinished heads, bursts beyond the worker queue. Each attack runs
// against the real binary on the loopback interface while a player's score request is timed;
// the bounds are generous (the aim is far lower), the faults they catch took seconds.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "server_harness.h"

namespace servertest {
namespace {

// A player's request during an attack must be answered within this (the aim is 500 ms).
constexpr auto kAnswerBound = std::chrono::milliseconds(3000);

Player Someone(int n) {
  char id[24];  // room for any int, though ids stay 17 digits for n below a billion
  std::snprintf(id, sizeof id, "20261213%09d", n);
  return Player{id, "Player" + std::to_string(n), {{10 + n % 200, 50}, {0, 0}, {0, 0}}};
}

// Connections the test holds open, closed with the object.
class Sockets {
 public:
  ~Sockets() {
    for (int fd : fds_) close(fd);
  }
  // Opens a connection and sends `text` (as much as the socket takes without waiting).
  bool Open(int port, const std::string& text) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return false;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    fds_.push_back(fd);
    return true;
  }
  size_t size() const { return fds_.size(); }
  // Connection i: still open and answered nothing yet, closed without an answer, or answered.
  enum class State { kWaiting, kClosedUnanswered, kAnswered };
  State StateOf(size_t i) const {
    char byte = 0;
    const ssize_t n = recv(fds_[i], &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    if (n > 0) return State::kAnswered;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return State::kWaiting;
    return State::kClosedUnanswered;  // the end of the stream, or a reset
  }
  // The status of the answer on connection i, if one has arrived (0 when none).
  int StatusOf(size_t i) const {
    char buffer[64] = {};
    const ssize_t n = recv(fds_[i], buffer, sizeof buffer - 1, MSG_DONTWAIT | MSG_PEEK);
    return n > 12 && std::string(buffer, 9) == "HTTP/1.1 " ? std::atoi(buffer + 9) : 0;
  }

 private:
  std::vector<int> fds_;
};

// Sends a valid score request and returns how long the answer took; `status` gets its status.
std::chrono::milliseconds TimedScore(int port, int n, int& status) {
  const auto start = std::chrono::steady_clock::now();
  status = SendScores(port, Someone(n)).status;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

void RaiseDescriptorLimit() {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

std::string RequestLineOf(size_t length, const std::string& path = "/") {
  // "GET " + path + padding + " HTTP/1.0" is `length` bytes long.
  const std::string tail = " HTTP/1.0";
  return "GET " + path + std::string(length - 4 - path.size() - tail.size(), 'a') + tail;
}

// Attacks that hold connections open while a player sends scores. The workers must stay free
// for the player: before, each of these held one (or queued their refusals) for seconds.
TEST(Hostile, HeldConnectionsDoNotDelayAPlayer) {
  RaiseDescriptorLimit();
  struct Attack {
    const char* what;
    int connections;
    std::string text;
    int refusal;  // what each attacker gets at once, 0 when it waits for the deadline
  } attacks[] = {
      {"one-byte heads", 2000, "G", 0},
      {"POST with a body never sent", 64, "POST /Scores.php HTTP/1.1\r\nHost: x\r\nContent-Length: 4000\r\n\r\n", 405},
      {"GET with a body never sent", 64, "GET /Scores.php HTTP/1.1\r\nHost: x\r\nContent-Length: 4000\r\n\r\n", 413},
      {"chunked body never sent", 64, "GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 413},
      {"8,192-byte line ended by a bare LF", 64, RequestLineOf(8192) + "\n", 0},
  };
  for (const Attack& attack : attacks) {
    SCOPED_TRACE(attack.what);
    ServerProcess server("", {"--rate-limit", "0"});
    ASSERT_TRUE(server.running()) << server.Log();
    Sockets attackers;
    for (int i = 0; i < attack.connections; ++i) ASSERT_TRUE(attackers.Open(server.port(), attack.text)) << i;
    const auto attackStart = std::chrono::steady_clock::now();
    int status = 0;
    std::chrono::milliseconds worst = TimedScore(server.port(), 1, status);
    EXPECT_LT(worst, kAnswerBound);
    EXPECT_EQ(status, 200);
    if (attack.refusal != 0) {
      std::this_thread::sleep_for(200ms);
      for (size_t i = 0; i < attackers.size(); ++i) ASSERT_EQ(attackers.StatusOf(i), attack.refusal) << i;
      std::printf("%s: answered in %lld ms\n", attack.what, static_cast<long long>(worst.count()));
      continue;
    }
    // Around the head deadline every waiting attacker is refused at once; a player still gets
    // through while that happens.
    std::this_thread::sleep_until(attackStart + 4800ms);
    for (int n = 2; std::chrono::steady_clock::now() < attackStart + 6000ms; ++n) {
      const std::chrono::milliseconds took = TimedScore(server.port(), n, status);
      worst = std::max(worst, took);
      EXPECT_LT(took, kAnswerBound) << "at the deadline";
      EXPECT_EQ(status, 200);
      std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(attackers.StatusOf(0), 408);
    std::printf("%s: answered in %lld ms at most, also at the deadline\n", attack.what,
                static_cast<long long>(worst.count()));
  }
}

// Paths of thousands of segments are matched in linear time and no stack: a server whose
// threads have 2 MiB of stack answers them and the next player.
TEST(Hostile, DeepPathsOnASmallStack) {
  ServerProcess server("", {"--rate-limit", "0"}, 2 << 20);
  ASSERT_TRUE(server.running()) << server.Log();
  std::string segments;
  for (int i = 0; i < 4087; ++i) segments += "/a";
  std::string scores;
  for (int i = 0; i < 4080; ++i) scores += "/a";
  struct Case {
    const char* what;
    std::string target;
    int status;
  } cases[] = {
      {"4,087 segments", segments, 404},
      {"4,087 segments and a slash", segments + "/", 404},
      {"4,080 segments ending in Scores.php", scores + "/Scores.php", 400},
      {"empty segments", "//////Scores.php", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Get(server.port(), c.target).status, c.status);
    int status = 0;
    TimedScore(server.port(), 1, status);
    ASSERT_EQ(status, 200) << server.Log().substr(0, 2000);
  }
}

// A flood of unfinished heads is held within a memory cap: the oldest are shed (logged once),
// a player still gets through, and the server's resident memory stays small.
TEST(Hostile, AFloodOfUnfinishedHeadsIsShed) {
  RaiseDescriptorLimit();
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  const int flood = static_cast<int>(std::min<rlim_t>(15000, files.rlim_cur > 600 ? files.rlim_cur - 500 : 0));
  if (flood < 3000) GTEST_SKIP() << "too few descriptors for the flood: " << files.rlim_cur;
  // AddressSanitizer keeps freed memory aside for a while; a small quarantine keeps the figure
  // about the server's own memory.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string saved = asan ? asan : "";
  setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":") .append("quarantine_size_mb=8").c_str(), 1);
  ServerProcess server("", {"--rate-limit", "0"});
  if (asan) {
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  ASSERT_TRUE(server.running()) << server.Log();
  const size_t before = server.ResidentBytes();
  const std::string head = "GET /Scores.php?Game=0527&Score=x HTTP/1.1\r\nX-Pad: " + std::string(16000 - 52, 'p');
  Sockets attackers;
  int opened = 0;
  for (int i = 0; i < flood; ++i) opened += attackers.Open(server.port(), head);
  EXPECT_GT(opened, flood / 2);
  std::this_thread::sleep_for(500ms);
  int status = 0;
  const std::chrono::milliseconds took = TimedScore(server.port(), 1, status);
  EXPECT_LT(took, kAnswerBound);
  EXPECT_EQ(status, 200);
  std::printf("a player's request during the flood: %lld ms\n", static_cast<long long>(took.count()));
  const size_t during = server.ResidentBytes();
  // The heads alone would hold 240 MB; the cap holds them to a small part of that.
  EXPECT_LT(during, before + (120u << 20)) << "resident before " << before << ", with the flood " << during;
  // Shedding is logged, a line per ten seconds at most, not one per connection.
  const std::string log = server.Log();
  int shedLines = 0;
  for (size_t at = log.find("shedding load"); at != std::string::npos; at = log.find("shedding load", at + 1)) {
    ++shedLines;
  }
  EXPECT_GE(shedLines, 1) << log.substr(0, 2000);
  EXPECT_LE(shedLines, 3);
  std::printf("resident memory: %zu MiB before, %zu MiB with %d unfinished heads\n", before >> 20, during >> 20,
              opened);
}

// Under a flood it is the heads that have been arriving longest that go: a connection opened
// before the flood is closed without an answer, the newest of the flood still waits.
TEST(Hostile, TheOldestUnfinishedHeadsAreShedFirst) {
  RaiseDescriptorLimit();
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 6000) GTEST_SKIP() << "too few descriptors for the flood: " << files.rlim_cur;
  ServerProcess server("", {"--rate-limit", "0"});
  ASSERT_TRUE(server.running()) << server.Log();
  const auto start = std::chrono::steady_clock::now();
  Sockets oldest;
  ASSERT_TRUE(oldest.Open(server.port(), "GET /scores.json HTTP/1.1\r\nHost: x\r\nX-Pad: slow"));
  std::this_thread::sleep_for(50ms);
  // Heads of 16,000 bytes: the 24 MiB of unfinished heads are passed after about 1,500.
  const std::string head = "GET /scores.json HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(16000 - 45, 'p');
  Sockets flood;
  while (flood.size() < 4000 && server.Log().find("shedding load") == std::string::npos) {
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(flood.Open(server.port(), head));
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(server.Log().find("shedding load"), std::string::npos) << flood.size() << " heads were not shed";
  std::this_thread::sleep_for(100ms);
  const Sockets::State first = oldest.StateOf(0);
  const Sockets::State newest = flood.StateOf(flood.size() - 1);
  // Every head has 5 seconds to arrive; past that all of them are answered 408 anyway.
  if (std::chrono::steady_clock::now() - start > 4s) GTEST_SKIP() << "the flood took longer than the head deadline";
  EXPECT_EQ(first, Sockets::State::kClosedUnanswered);
  EXPECT_EQ(newest, Sockets::State::kWaiting);
  EXPECT_EQ(flood.StateOf(0), Sockets::State::kClosedUnanswered);
}

// Score requests wait for a worker in a queue of 2,048; beyond it the front answers 503 at once,
// and what was queued is answered once a worker is free.
TEST(Hostile, ScoreRequestsBeyondTheWorkerQueueAreRefusedAtOnce) {
  RaiseDescriptorLimit();
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 6000) GTEST_SKIP() << "too few descriptors for the burst: " << files.rlim_cur;
  ServerProcess server("", {"--rate-limit", "0", "--threads", "1"});
  ASSERT_TRUE(server.running()) << server.Log();
  // The one worker waits for the database's write lock, which the test holds (the server waits
  // 5 seconds for it).
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(server.database().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  auto request = [](int n) { return "GET " + ScoreTarget(Someone(n)) + " HTTP/1.0\r\nHost: x\r\n\r\n"; };
  Sockets working;
  ASSERT_TRUE(working.Open(server.port(), request(0)));
  std::this_thread::sleep_for(300ms);
  constexpr size_t kQueue = 2048, kBeyond = 20;
  Sockets burst;
  for (size_t i = 1; i <= kQueue + kBeyond; ++i) ASSERT_TRUE(burst.Open(server.port(), request(static_cast<int>(i))));
  auto count = [&](int status) {
    size_t n = 0;
    for (size_t i = 0; i < burst.size(); ++i) n += burst.StatusOf(i) == status;
    return n;
  };
  // The refusals come at once; wait for them while the lock is held.
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (count(503) < kBeyond && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  std::this_thread::sleep_for(200ms);
  const size_t refused = count(503), answered = count(200);
  const bool inTime = std::chrono::steady_clock::now() - start < 4500ms;
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (!inTime) GTEST_SKIP() << "the burst took longer than the server waits for the database";
  EXPECT_EQ(refused, kBeyond);
  EXPECT_EQ(answered, 0u);
  EXPECT_EQ(working.StatusOf(0), 0);
  // Once the lock is free, the worker answers the one it held and every queued one.
  const auto done = std::chrono::steady_clock::now() + 120s;
  while (count(200) < kQueue && std::chrono::steady_clock::now() < done) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(count(200), kQueue);
  EXPECT_EQ(count(503), kBeyond);
  EXPECT_EQ(working.StatusOf(0), 200);
}

// One connection kept open for several requests; reads one whole answer at a time.
class KeptConnection {
 public:
  explicit KeptConnection(int port) : fd_(ConnectLoopback(port)) {}
  ~KeptConnection() {
    if (fd_ >= 0) close(fd_);
  }
  void Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }
  // The status of the next answer (0 when none came whole within 10 seconds).
  int Next() {
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const size_t end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        const size_t at = buffer_.find("Content-Length: ");
        const size_t length = at < end ? std::strtoul(buffer_.c_str() + at + 16, nullptr, 10) : 0;
        if (buffer_.size() >= end + 4 + length) {
          const int status = buffer_.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(buffer_.c_str() + 9) : 0;
          buffer_.erase(0, end + 4 + length);
          return status;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return 0;
      char chunk[8192];
      const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return 0;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

// The request line limit is 8 KiB, as documented: 8,192 bytes pass, 8,193 are refused with 414,
// whatever ends the line.
TEST(Hostile, RequestLineLimitIsExact) {
  ServerProcess server("", {"--rate-limit", "0"});
  ASSERT_TRUE(server.running()) << server.Log();
  const std::string target = ScoreTarget(Someone(1)) + "&pad=";
  for (const char* end : {"\r\n", "\n"}) {
    for (size_t length : {size_t{8192}, size_t{8193}}) {
      SCOPED_TRACE(std::to_string(length) + (end[0] == '\r' ? " CR LF" : " LF"));
      const std::string line = RequestLineOf(length, target);
      ASSERT_EQ(line.size(), length);
      const HttpResult reply = RawExchange(server.port(), line + end + "Host: x" + end + end);
      EXPECT_EQ(reply.status, length == 8192 ? 200 : 414) << reply.head << reply.body;
    }
  }
  // The same rules for the next request on a connection kept open, whether it came with the
  // first or after its answer, behind a blank line or not.
  const std::string first = "GET /scores.json HTTP/1.1\r\nHost: x\r\n\r\n";
  for (const bool pipelined : {true, false}) {
    for (const char* gap : {"", "\r\n"}) {
      for (size_t length : {size_t{8192}, size_t{8193}}) {
        SCOPED_TRACE(std::to_string(length) + (pipelined ? " pipelined" : " after the first answer") +
                     (gap[0] ? " behind a blank line" : ""));
        const std::string second = gap + RequestLineOf(length, "/scores.json?pad=") + "\r\nHost: x\r\n\r\n";
        KeptConnection kept(server.port());
        if (pipelined) {
          kept.Send(first + second);
          EXPECT_EQ(kept.Next(), 200);
        } else {
          kept.Send(first);
          EXPECT_EQ(kept.Next(), 200);
          kept.Send(second);
        }
        EXPECT_EQ(kept.Next(), length == 8192 ? 200 : 414);
      }
    }
  }
}

}  // namespace
}  // namespace servertest
