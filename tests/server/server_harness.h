// server_harness.h: runs the real gorbulin-scores binary for a test on an ephemeral loopback
// port, talks to it with raw HTTP, and builds score requests through the shared protocol module
// exactly as the game does.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/score_protocol.h"

namespace servertest {

namespace sp = scoreprotocol;
using namespace std::chrono_literals;

inline std::string BinaryDir() {
  const char* dir = std::getenv("GORBULIN_BINARY_DIR");
  return dir ? dir : ".";
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gorbulin-scores-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct HttpResult {
  int status = 0;       // 0 when no status line arrived
  std::string head;     // status line and headers
  std::string body;
  bool closed = false;  // the server closed the connection after the answer
};

// A blocking TCP connection to `port` on the loopback address, or -1.
inline int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends `request` as it stands and reads until the server closes (or `timeout` passes).
inline HttpResult RawExchange(int port, const std::string& request, std::chrono::milliseconds timeout = 10s) {
  HttpResult result;
  const int fd = ConnectLoopback(port);
  if (fd < 0) return result;
  size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string all;
  const auto until = std::chrono::steady_clock::now() + timeout;
  char buffer[8192];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      result.closed = true;
      break;
    }
    all.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  const size_t end = all.find("\r\n\r\n");
  result.head = all.substr(0, end);
  result.body = end == std::string::npos ? "" : all.substr(end + 4);
  if (all.rfind("HTTP/1.", 0) == 0 && all.size() > 12) result.status = std::atoi(all.c_str() + 9);
  return result;
}

// A GET as the game's HTTP/1.0 client sends it.
inline HttpResult Get(int port, const std::string& target) {
  return RawExchange(port, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

// A player as the game's profile describes one.
struct Player {
  std::string id;    // 17 digits
  std::string name;  // up to 13 characters; padded with spaces
  std::vector<sp::BestScore> bests{{0, 0}, {0, 0}, {0, 0}};
};

inline std::string PayloadOf(const Player& player) {
  sp::Payload payload;
  payload.identity = player.id;
  payload.name = player.name;
  payload.name.resize(sp::kNameLength, ' ');
  payload.game = sp::kGorbulinGame;
  payload.version = 1;
  payload.mode = 0;
  payload.scores = player.bests;
  return sp::BuildPayload(payload);
}

// The request target the game sends for this player: /Scores.php?Game=0527&Score=...
inline std::string ScoreTarget(const Player& player) {
  const sp::KeyTable key = sp::MakeKeyTable(sp::kGorbulinKeyword, sp::kGorbulinGame);
  return "/" + sp::RequestPrefix(sp::kGorbulinGame) + sp::EncodePlaceholders(sp::Scramble(key, PayloadOf(player)));
}

inline HttpResult SendScores(int port, const Player& player) { return Get(port, ScoreTarget(player)); }

// A running gorbulin-scores with its own database; stopped (SIGTERM) with the object.
class ServerProcess {
 public:
  // `database` empty: a SQLite file in a fresh temporary folder.
  // `stackBytes` > 0 starts the server with that stack size limit (its threads' stacks too).
  explicit ServerProcess(std::string database = "", std::vector<std::string> extra = {}, size_t stackBytes = 0)
      : database_(database), stackBytes_(stackBytes) {
    if (database_.empty()) database_ = dir_.path() + "/scores.sqlite";
    extra_ = std::move(extra);
    Start();
  }
  ~ServerProcess() { Stop(SIGTERM); }

  void Start() {
    log_ = dir_.path() + "/server-" + std::to_string(++starts_) + ".log";
    std::vector<std::string> args = {BinaryDir() + "/server/gorbulin-scores", "--listen", "127.0.0.1:0",
                                     "--database", database_};
    args.insert(args.end(), extra_.begin(), extra_.end());
    pid_ = fork();
    if (pid_ == 0) {
      // The server dies with the test, even when the test is killed.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (stackBytes_ > 0) {
        const rlimit stack{stackBytes_, stackBytes_};
        setrlimit(RLIMIT_STACK, &stack);
      }
      const int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    port_ = 0;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (port_ == 0 && std::chrono::steady_clock::now() < until) {
      const std::string text = Log();
      const size_t at = text.find("listening on 127.0.0.1:");
      if (at != std::string::npos) port_ = std::atoi(text.c_str() + at + 23);
      int status = 0;
      if (port_ == 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      if (port_ == 0) std::this_thread::sleep_for(10ms);
    }
  }

  // Sends the signal and waits for the process; returns its wait status (-1 if not running).
  int Stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // The server's resident memory in bytes, from /proc; 0 when it is not running.
  size_t ResidentBytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
  }
  bool running() const { return pid_ > 0 && port_ > 0; }
  const std::string& database() const { return database_; }
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  TempDir dir_;
  std::string database_;
  std::vector<std::string> extra_;
  std::string log_;
  size_t stackBytes_ = 0;
  int starts_ = 0;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The online tables of a reply, as the game reads them; three empty tables when the reply is
// not one.
inline std::vector<sp::OnlineTable> Tables(const HttpResult& reply) {
  return sp::ReadReply(reply.body, 3).value_or(std::vector<sp::OnlineTable>(3));
}

}  // namespace servertest
