// proxy_test.cpp: gorbulin-scores behind proxies: which address a request counts as (a table of
// trusted and untrusted peers and forwarded headers), the real server behind a stand-in proxy
// on loopback, and, inside pg_virtualenv, two servers on one PostgreSQL database behind a real
// nginx that uses the site's own proxy settings.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <mutex>
#include <set>

#include "server/client_address.h"
#include "server_harness.h"

namespace servertest {
namespace {

using scoreserver::TrustedProxies;

Player Numbered(int n, int score = 100) {
  char id[32];
  std::snprintf(id, sizeof id, "20270101%09d", n);
  return Player{id, "Px" + std::to_string(n), {{score, 50}, {0, 0}, {0, 0}}};
}

// --- Which address a request counts as ---

TEST(TrustedProxy, RangesAreReadStrictly) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"127.0.0.1", true},       {"10.0.0.0/8", true},      {"0.0.0.0/0", true},     {"::1", true},
      {"2001:db8::/32", true},   {"::/0", true},            {"192.0.2.0/24", true},  {"10.0.0.1/8", false},
      {"2001:db8::1/32", false}, {"192.0.2.0/33", false},   {"::/129", false},       {"10.0.0.0/", false},
      {"10.0.0.0/-1", false},    {"10.0.0.0/ 8", false},    {"10.0.0", false},       {"scores.example.org", false},
      {"", false},               {"[::1]", false},          {"010.0.0.1", false},    {"10.0.0.0/0008", false},
      // The whole address as a range of one, and host bits right after the prefix.
      {"192.0.2.1/32", true},    {"::1/128", true},         {"172.16.0.0/12", true}, {"172.17.0.0/12", false},
      {"10.128.0.0/8", false},   {"192.0.2.128/24", false}, {"2001:db8:4000::/33", false}, {"2001:db8:8000::/33", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TrustedProxies proxies;
    std::string error;
    EXPECT_EQ(proxies.Add(c.text, error), c.ok) << error;
    EXPECT_EQ(error.empty(), c.ok) << error;
    EXPECT_EQ(proxies.empty(), !c.ok);
  }
}

TEST(TrustedProxy, TheClientIsTheRightMostAddressNoTrustedProxyWrote) {
  TrustedProxies proxies;
  std::string error;
  for (const char* range : {"127.0.0.1", "10.0.0.0/8", "2001:db8:1::/48", "172.16.0.0/12"}) {
    ASSERT_TRUE(proxies.Add(range, error)) << error;
  }
  struct Case {
    const char* what;
    const char* peer;
    const char* header;  // nullptr: no X-Forwarded-For
    const char* client;
    bool forwarded;
    bool malformed;
  } cases[] = {
      {"a player without a proxy", "198.51.100.7", nullptr, "198.51.100.7", false, false},
      {"spoofed header from an untrusted peer", "198.51.100.7", "203.0.113.1", "198.51.100.7", false, false},
      {"spoofed garbage from an untrusted peer", "198.51.100.7", "garbage", "198.51.100.7", false, false},
      {"trusted proxy without the header", "127.0.0.1", nullptr, "127.0.0.1", false, false},
      {"trusted proxy", "127.0.0.1", "203.0.113.1", "203.0.113.1", true, false},
      {"trusted proxy in a range", "10.20.30.40", "203.0.113.1", "203.0.113.1", true, false},
      {"a chain of trusted proxies", "127.0.0.1", "203.0.113.1, 10.1.2.3, 10.4.5.6", "203.0.113.1", true, false},
      {"the player's own entries left of it are not believed", "127.0.0.1", "6.6.6.6, 10.0.0.9, 203.0.113.1",
       "203.0.113.1", true, false},
      {"garbage the player put left of it is never read", "127.0.0.1", "not an address, 203.0.113.1", "203.0.113.1",
       true, false},
      {"every entry a trusted proxy: the left-most", "127.0.0.1", "10.0.0.5, 10.0.0.6", "10.0.0.5", true, false},
      {"IPv6 client", "127.0.0.1", "2001:db8:ffff::1", "2001:db8:ffff::1", true, false},
      {"IPv6 client written long", "127.0.0.1", "2001:DB8:FFFF:0:0:0:0:1", "2001:db8:ffff::1", true, false},
      {"IPv6 client in brackets with a port", "127.0.0.1", "[2001:db8:ffff::1]:443", "2001:db8:ffff::1", true, false},
      {"IPv4 client with a port", "127.0.0.1", "203.0.113.1:5555", "203.0.113.1", true, false},
      {"IPv4-mapped client", "127.0.0.1", "::ffff:203.0.113.1", "203.0.113.1", true, false},
      {"IPv6 proxy in a range", "2001:db8:1:2::5", "203.0.113.1", "203.0.113.1", true, false},
      {"the last address of a range that ends inside a byte", "172.31.255.255", "203.0.113.1", "203.0.113.1", true,
       false},
      {"the first address past it", "172.32.0.0", "203.0.113.1", "172.32.0.0", false, false},
      {"the address before it", "172.15.255.255", "203.0.113.1", "172.15.255.255", false, false},
      {"IPv6 peer outside the range", "2001:db8:2::5", "203.0.113.1", "2001:db8:2::5", false, false},
      {"IPv4 proxy seen through a dual-stack socket", "::ffff:127.0.0.1", "203.0.113.1", "203.0.113.1", true, false},
      {"empty list elements", "127.0.0.1", " , 203.0.113.1 ,,", "203.0.113.1", true, false},
      {"garbage", "127.0.0.1", "unknown", "127.0.0.1", false, true},
      {"garbage right of the player", "127.0.0.1", "203.0.113.1, garbage", "127.0.0.1", false, true},
      {"an empty header", "127.0.0.1", "", "127.0.0.1", false, true},
      {"commas only", "127.0.0.1", ",,", "127.0.0.1", false, true},
      {"a port without digits", "127.0.0.1", "203.0.113.1:", "127.0.0.1", false, true},
      {"IPv4 in brackets", "127.0.0.1", "[203.0.113.1]", "127.0.0.1", false, true},
      {"an unclosed bracket", "127.0.0.1", "[2001:db8::1", "127.0.0.1", false, true},
      {"a host name", "127.0.0.1", "player.example.org", "127.0.0.1", false, true},
      {"an address too long to be one", "127.0.0.1", "1111:2222:3333:4444:5555:6666:7777:8888:9999", "127.0.0.1",
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string header = c.header ? c.header : "";
    const scoreserver::ClientOf client = proxies.Resolve(c.peer, c.header ? &header : nullptr);
    EXPECT_EQ(client.address, c.client);
    EXPECT_EQ(client.forwarded, c.forwarded);
    EXPECT_EQ(client.malformed, c.malformed);
  }
  // No trusted proxy at all, the default: the header means nothing.
  const std::string header = "203.0.113.1";
  EXPECT_EQ(TrustedProxies().Resolve("127.0.0.1", &header).address, "127.0.0.1");
  // A huge list of garbage is read once from the right and refused.
  const std::string flood(12000, ',');
  EXPECT_TRUE(proxies.Resolve("127.0.0.1", &flood).malformed);
}

// --- The real server behind a stand-in proxy on loopback ---

// A score request as a proxy passes it on: HTTP/1.1, a Host and the forwarded header.
std::string Forwarded(const Player& player, const std::string& forwardedFor, const char* connection = "close") {
  return "GET " + ScoreTarget(player) + " HTTP/1.1\r\nHost: scores.example.org\r\nX-Forwarded-For: " + forwardedFor +
         "\r\nConnection: " + connection + "\r\n\r\n";
}

TEST(TrustedProxy, TheLogAndTheRateLimitSeeTheForwardedClient) {
  ServerProcess server("", {"--trusted-proxy", "127.0.0.1", "--rate-limit", "2"});
  ASSERT_TRUE(server.running()) << server.Log();
  // Two players behind the proxy have a limit each.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(1), "203.0.113.1")).status, 200);
  }
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(1), "203.0.113.1")).status, 429);
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(2), "6.6.6.6, 203.0.113.2")).status, 200);
  const std::string log = server.Log();
  EXPECT_NE(log.find(" 203.0.113.1 via 127.0.0.1:"), std::string::npos) << log;
  EXPECT_NE(log.find(" 203.0.113.2 via 127.0.0.1:"), std::string::npos) << log;
  EXPECT_EQ(log.find("6.6.6.6"), std::string::npos) << log;

  // A header that is no address falls back to the proxy's own address, with one log line.
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(4), "unknown\x7f")).status, 400) << "a control byte";
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(4), "unknown")).status, 200);
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(4), "unknown")).status, 200);
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(4), "unknown")).status, 429) << "the proxy's own limit";
  const std::string after = server.Log();
  const std::string note = "X-Forwarded-For from the trusted proxy 127.0.0.1 is no list of addresses";
  size_t lines = 0;
  for (size_t at = after.find(note); at != std::string::npos; at = after.find(note, at + 1)) ++lines;
  EXPECT_EQ(lines, 3u) << after;
  EXPECT_NE(after.find("\"unknown\""), std::string::npos) << after;
}

// One kept-open connection of a proxy carries requests of several players (nginx keeps its
// connections to the servers): each request counts as its own client, also one that names none.
TEST(TrustedProxy, AKeptOpenProxyConnectionCarriesManyPlayers) {
  ServerProcess server("", {"--trusted-proxy", "127.0.0.1", "--rate-limit", "1"});
  ASSERT_TRUE(server.running()) << server.Log();
  const std::string plain = "GET " + ScoreTarget(Numbered(3)) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  const HttpResult reply = RawExchange(server.port(), Forwarded(Numbered(3), "203.0.113.1", "keep-alive") + plain +
                                                          Forwarded(Numbered(3), "203.0.113.2", "close"));
  EXPECT_EQ(reply.status, 200) << reply.head;
  int answers = 0;
  for (size_t at = reply.body.find("HTTP/1.1 200 OK"); at != std::string::npos;
       at = reply.body.find("HTTP/1.1 200 OK", at + 1)) {
    ++answers;
  }
  EXPECT_EQ(answers, 2) << "each of the three is a client of its own: " << reply.body;
  // A request refused before its head is read (a request line past 8 KiB) after a forwarded
  // one on the same connection is logged as the proxy's, not as the previous player's.
  const HttpResult refused = RawExchange(server.port(), Forwarded(Numbered(3), "203.0.113.4", "keep-alive") + "GET /" +
                                                            std::string(9000, 'a') + " HTTP/1.1\r\n\r\n");
  EXPECT_NE(refused.body.find("HTTP/1.1 414"), std::string::npos) << refused.head << refused.body;
  const std::string log = server.Log();
  EXPECT_NE(log.find(" 203.0.113.1 via 127.0.0.1:"), std::string::npos) << log;
  EXPECT_NE(log.find(" 203.0.113.2 via 127.0.0.1:"), std::string::npos) << log;
  const size_t tooLong = log.find("\" 414 ");
  ASSERT_NE(tooLong, std::string::npos) << log;
  const std::string line = log.substr(log.rfind('\n', tooLong) + 1, tooLong - log.rfind('\n', tooLong));
  EXPECT_EQ(line.find("via"), std::string::npos) << line;
}

TEST(TrustedProxy, AnUntrustedPeerCannotChooseItsAddress) {
  ServerProcess server("", {"--trusted-proxy", "10.9.9.9", "--rate-limit", "2"});
  ASSERT_TRUE(server.running()) << server.Log();
  // A new forwarded address for each request: all of them count as 127.0.0.1.
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(5), "203.0.113.5")).status, 200);
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(5), "203.0.113.6")).status, 200);
  EXPECT_EQ(RawExchange(server.port(), Forwarded(Numbered(5), "203.0.113.7")).status, 429);
  const std::string log = server.Log();
  EXPECT_EQ(log.find(" via "), std::string::npos) << log;
  EXPECT_EQ(log.find("203.0.113."), std::string::npos) << log;
}

// --- Two servers on one PostgreSQL behind nginx (run inside pg_virtualenv) ---

bool HavePostgres() { return std::getenv("PGHOST") && std::getenv("PGDATABASE"); }

// A free loopback port: bound, read and released (nginx binds it a moment later).
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t length = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  close(fd);
  return ntohs(addr.sin_port);
}

// Sends `request` from the loopback address `source` (127.0.0.2, ...: a player of its own) to
// `port` and reads until the peer closes.
HttpResult ExchangeFrom(const char* source, int port, const std::string& request) {
  HttpResult result;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return result;
  }
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string all;
  char buffer[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) break;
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

// The game's request (HTTP/1.0) from a player at `source`.
HttpResult ScoreFrom(const char* source, int port, const Player& player) {
  return ExchangeFrom(source, port, "GET " + ScoreTarget(player) + " HTTP/1.0\r\nHost: scores.example.org\r\n\r\n");
}

// nginx in front of the given servers on loopback, with the site's proxy settings (the snippet
// the package ships), stopped with the object.
class Nginx {
 public:
  explicit Nginx(const std::vector<int>& upstreams) {
    const char* program = std::getenv("GORBULIN_NGINX");
    const std::string nginx = program ? program : "/usr/sbin/nginx";
    port_ = FreePort();
    std::string servers;
    for (int p : upstreams) servers += "    server 127.0.0.1:" + std::to_string(p) + " max_fails=1 fail_timeout=5s;\n";
    const std::string& d = dir_.path();
    const std::string snippet = std::string(std::getenv("GORBULIN_SOURCE_DIR")) + "/package/nginx/gorbulin-scores-proxy.conf";
    std::ofstream conf(d + "/nginx.conf");
    conf << "daemon off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
         << (geteuid() == 0 ? "user root;\n" : "") << "events { worker_connections 512; }\nhttp {\n"
         << "  access_log " << d << "/access.log;\n"
         << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
         << "  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
         << "  scgi_temp_path " << d << "/scgi;\n"
         << "  upstream gorbulin_scores {\n" << servers << "    keepalive 16;\n    keepalive_timeout 4s;\n  }\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    server_name scores.example.org;\n"
         << "    location / {\n      include " << snippet << ";\n    }\n  }\n}\n";
    conf.close();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int log = open((d + "/nginx.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, 1);
      dup2(log, 2);
      execl(nginx.c_str(), "nginx", "-p", d.c_str(), "-e", (d + "/error.log").c_str(), "-c",
            (d + "/nginx.conf").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      const int fd = ConnectLoopback(port_);
      if (fd >= 0) {
        close(fd);
        ready_ = true;
        break;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
  }
  ~Nginx() {
    if (pid_ > 0) {
      kill(pid_, SIGQUIT);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  bool ready() const { return ready_; }
  int port() const { return port_; }
  std::string Log() const {
    std::ifstream in(dir_.path() + "/error.log");
    std::stringstream text;
    text << in.rdbuf();
    std::ifstream out(dir_.path() + "/nginx.out");
    text << out.rdbuf();
    return text.str();
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool ready_ = false;
};

// Two servers sharing the throwaway cluster's database, trusting the proxy on 127.0.0.1.
class PostgresBehindNginx : public testing::Test {
 protected:
  void SetUp() override {
    if (!HavePostgres()) GTEST_SKIP() << "needs PostgreSQL: run inside pg_virtualenv";
    PGconn* conn = PQconnectdb("postgresql://");
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PQclear(PQexec(conn, "DROP TABLE IF EXISTS bests, players, rate_windows"));
    PQfinish(conn);
  }
  void Start(const std::string& rateLimit, const std::string& window = "60") {
    const std::vector<std::string> options = {"--trusted-proxy", "127.0.0.1", "--rate-limit", rateLimit,
                                              "--rate-window", window};
    for (auto& server : servers_) {
      server = std::make_unique<ServerProcess>("postgresql://", options);
      ASSERT_TRUE(server->running()) << server->Log();
    }
    nginx_ = std::make_unique<Nginx>(std::vector<int>{servers_[0]->port(), servers_[1]->port()});
    ASSERT_TRUE(nginx_->ready()) << nginx_->Log();
  }
  // The first column of every row `sql` gives, read from the database.
  static std::set<std::string> Column(const char* sql) {
    std::set<std::string> values;
    PGconn* conn = PQconnectdb("postgresql://");
    PGresult* rows = PQexec(conn, sql);
    for (int r = 0; r < PQntuples(rows); ++r) values.insert(PQgetvalue(rows, r, 0));
    PQclear(rows);
    PQfinish(conn);
    return values;
  }
  std::unique_ptr<ServerProcess> servers_[2];
  std::unique_ptr<Nginx> nginx_;
};

TEST_F(PostgresBehindNginx, ScoresSentThroughTheProxyAreOnBothBoards) {
  Start("0");
  for (int n = 0; n < 6; ++n) {
    ASSERT_EQ(ScoreFrom("127.0.0.2", nginx_->port(), Numbered(100 + n, 200 + n)).status, 200) << nginx_->Log();
  }
  // Each server answered some of them, and logged the player's address, not the proxy's.
  for (const auto& server : servers_) {
    EXPECT_NE(server->Log().find("127.0.0.2 via 127.0.0.1:"), std::string::npos) << server->Log();
  }
  // Within the time a server trusts its leaderboard (a second), both boards show all six.
  const auto deadline = std::chrono::steady_clock::now() + 1500ms;
  for (const auto& server : servers_) {
    std::string json;
    bool all = false;
    while (!all && std::chrono::steady_clock::now() < deadline) {
      json = Get(server->port(), "/scores.json").body;
      all = true;
      for (int n = 0; n < 6; ++n) all = all && json.find("\"Px" + std::to_string(100 + n) + "\"") != std::string::npos;
      if (!all) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(all) << json;
  }
}

TEST_F(PostgresBehindNginx, OneClientOverBothServersIsLimitedAsIfThereWereOne) {
  Start("5");
  // Through the proxy, which takes the servers in turn.
  int allowed = 0, limited = 0;
  for (int i = 0; i < 10; ++i) {
    const int status = ScoreFrom("127.0.0.3", nginx_->port(), Numbered(200 + i)).status;
    allowed += status == 200;
    limited += status == 429;
  }
  EXPECT_EQ(allowed, 5);
  EXPECT_EQ(limited, 5);
  for (const auto& server : servers_) {
    EXPECT_NE(server->Log().find("127.0.0.3 via"), std::string::npos) << "every server took some: " << server->Log();
  }
  // Straight to the servers, one after the other: the same one count.
  allowed = 0;
  for (int i = 0; i < 10; ++i) allowed += ScoreFrom("127.0.0.4", servers_[i % 2]->port(), Numbered(300 + i)).status == 200;
  EXPECT_EQ(allowed, 5);
  // Another player behind the same proxy still has a limit of its own.
  EXPECT_EQ(ScoreFrom("127.0.0.5", nginx_->port(), Numbered(400)).status, 200);
}

// A shared window ends on the database's clock for every server alike; counts of ended windows
// are cleared, so the table holds about the addresses of one window.
TEST_F(PostgresBehindNginx, ASharedWindowEndsAndIsForgotten) {
  Start("2", "1");
  const auto statuses = [&](const char* source, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(ScoreFrom(source, nginx_->port(), Numbered(500 + i)).status) + " ";
    return text;
  };
  EXPECT_EQ(statuses("127.0.0.6", 3), "200 200 429 ");
  std::this_thread::sleep_for(1100ms);
  EXPECT_EQ(statuses("127.0.0.6", 3), "200 200 429 ") << "a new window after the last one ended";
  std::this_thread::sleep_for(2100ms);
  // The next request on each server clears what ended a window ago.
  EXPECT_EQ(statuses("127.0.0.7", 2), "200 200 ");
  const std::set<std::string> kept = Column("SELECT address FROM rate_windows");
  EXPECT_EQ(kept, std::set<std::string>{"127.0.0.7"});
}

// One server dies without warning while a burst of scores goes through the proxy: every score
// answered 200 is in the database, and every other answer is a clear failure, never a table
// that is not the store's.
TEST_F(PostgresBehindNginx, KillingAServerDuringABurstLosesNoAnsweredScore) {
  Start("0");
  std::mutex mutex;
  std::set<std::string> answered;
  std::vector<std::string> wrong;
  std::atomic<int> served{0}, failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> players;
  for (int t = 0; t < 4; ++t) {
    players.emplace_back([&, t] {
      const std::string source = "127.0.0." + std::to_string(10 + t);
      for (int i = 0; !stop; ++i) {
        const Player player = Numbered(1000 * (t + 1) + i, 10 + i % 200);
        const HttpResult reply = ScoreFrom(source.c_str(), nginx_->port(), player);
        std::lock_guard<std::mutex> lock(mutex);
        if (reply.status == 200 && reply.body.rfind("OnlineScores{", 0) == 0) {
          answered.insert(player.id);
          ++served;
        } else if (reply.status >= 500 && reply.status <= 504) {
          ++failed;
        } else {
          wrong.push_back(std::to_string(reply.status) + " " + reply.body.substr(0, 80));
        }
      }
    });
  }
  const auto waitFor = [&](int count) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (served < count && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  };
  waitFor(60);
  const int before = served;
  const int status = servers_[0]->Stop(SIGKILL);
  waitFor(before + 60);  // the other server goes on serving through the proxy
  stop = true;
  for (std::thread& t : players) t.join();
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_GE(served, before + 60) << "the proxy did not go on with the other server: " << nginx_->Log();
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " answers were neither a table nor a failure, first: "
                             << (wrong.empty() ? "" : wrong.front());
  const std::set<std::string> stored = Column("SELECT player_id FROM players");
  int lost = 0;
  for (const std::string& id : answered) lost += stored.count(id) == 0;
  EXPECT_EQ(lost, 0) << "of " << answered.size() << " answered scores";
  std::printf("answered %zu scores, %d clear failures, while one of two servers was killed\n", answered.size(),
              failed.load());
}

}  // namespace
}  // namespace servertest
