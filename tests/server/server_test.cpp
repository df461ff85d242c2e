// server_test.cpp: gorbulin-scores end to end on the loopback interface: the real binary, score
// requests built by the shared protocol module as the game builds them, the tables read back as
// the game reads them. The store tests run on SQLite and, inside pg_virtualenv, on PostgreSQL.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cstring>

#include <atomic>
#include <mutex>
#include <set>

#include "server_harness.h"

namespace servertest {
namespace {

Player MakePlayer(int n, const std::string& name, std::vector<sp::BestScore> bests) {
  char id[18];
  std::snprintf(id, sizeof id, "20261213%09d", n);
  return Player{id, name, std::move(bests)};
}

std::string Trim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// --- The store, on every database the environment offers ---

// "postgresql://" takes host, port, user, password and database from the PG* variables that
// pg_virtualenv sets.
constexpr const char* kPostgresUrl = "postgresql://";

std::vector<std::string> Backends() {
  std::vector<std::string> backends{"sqlite"};
  if (std::getenv("PGHOST") && std::getenv("PGDATABASE")) backends.push_back("postgresql");
  return backends;
}

class Store : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      // Every test starts from an empty database; the server creates the schema again.
      PGconn* conn = PQconnectdb(kPostgresUrl);
      ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
      PQclear(PQexec(conn, "DROP TABLE IF EXISTS bests, players"));
      PQfinish(conn);
      database_ = kPostgresUrl;
    }
  }
  std::unique_ptr<ServerProcess> StartServer(std::vector<std::string> extra = {"--rate-limit", "0"}) {
    auto server = std::make_unique<ServerProcess>(database_, extra);
    EXPECT_TRUE(server->running()) << server->Log();
    return server;
  }
  std::string database_;  // empty: a SQLite file of the server's own
};

TEST_P(Store, AnswersWithTheTablesAndABetterScoreReorders) {
  auto server = StartServer();
  const Player ann = MakePlayer(1, "Ann", {{120, 50}, {0, 0}, {0, 0}});
  HttpResult reply = SendScores(server->port(), ann);
  ASSERT_EQ(reply.status, 200) << reply.head << reply.body;
  EXPECT_TRUE(reply.closed) << "the game reads the reply until the server closes";
  EXPECT_NE(reply.head.find("Content-Type: text/plain"), std::string::npos);
  ASSERT_TRUE(reply.body.rfind("OnlineScores{", 0) == 0) << reply.body;
  std::vector<sp::OnlineTable> tables = Tables(reply);
  EXPECT_EQ(Trim(tables[0][0].name), "Ann");
  EXPECT_EQ(tables[0][0].score, 120);
  EXPECT_EQ(tables[0][1].score, 0);
  EXPECT_EQ(tables[1][0].name, "") << "a score of 0 does not enter a table";

  // A second player's better score takes place 1; the first moves down.
  const Player bob = MakePlayer(2, "Bob", {{200, 50}, {90, 50}, {0, 0}});
  tables = Tables(SendScores(server->port(), bob));
  EXPECT_EQ(Trim(tables[0][0].name), "Bob");
  EXPECT_EQ(tables[0][0].score, 200);
  EXPECT_EQ(Trim(tables[0][1].name), "Ann");
  EXPECT_EQ(Trim(tables[1][0].name), "Bob");

  // Ann's lower score later keeps her best; her better one overtakes Bob.
  Player annAgain = ann;
  annAgain.bests[0] = {100, 50};
  tables = Tables(SendScores(server->port(), annAgain));
  EXPECT_EQ(tables[0][1].score, 120);
  annAgain.bests[0] = {240, 50};
  tables = Tables(SendScores(server->port(), annAgain));
  EXPECT_EQ(Trim(tables[0][0].name), "Ann");
  EXPECT_EQ(tables[0][0].score, 240);
  EXPECT_EQ(tables[0][1].score, 200);
  EXPECT_NE(server->Log().find("\"GET /Scores.php\" 200"), std::string::npos) << server->Log();
}

TEST_P(Store, ARenameShowsAtOnce) {
  auto server = StartServer();
  Player cat = MakePlayer(3, "Cat", {{0, 0}, {0, 0}, {150, 100}});
  SendScores(server->port(), cat);
  cat.name = "Catherine";
  std::vector<sp::OnlineTable> tables = Tables(SendScores(server->port(), cat));
  EXPECT_EQ(Trim(tables[2][0].name), "Catherine");
  EXPECT_EQ(tables[2][0].score, 150);
  const HttpResult json = Get(server->port(), "/scores.json");
  EXPECT_NE(json.body.find("\"name\":\"Catherine\""), std::string::npos) << json.body;
  EXPECT_EQ(json.body.find("\"Cat\""), std::string::npos);
}

TEST_P(Store, RefusedRequestsAreNotStored) {
  auto server = StartServer();
  const Player good = MakePlayer(4, "Good", {{50, 50}, {0, 0}, {0, 0}});
  const std::string target = ScoreTarget(good);
  const std::string query = target.substr(target.find('?'));
  Player tooGood = MakePlayer(5, "Cheat", {{244, 50}, {0, 0}, {0, 0}});  // one level pays 243 at most
  Player negative = MakePlayer(6, "Neg", {{-5, 0}, {0, 0}, {0, 0}});
  Player huge = MakePlayer(7, "Huge", {{0, 0}, {2000000000, 2000000000}, {0, 0}});
  Player twoTypes = MakePlayer(8, "Two", {{10, 50}, {10, 50}});

  struct Case {
    const char* what;
    std::string target;
    int status;
  } cases[] = {
      {"no Score", "/Scores.php?Game=0527", 400},
      {"not scrambled", "/Scores.php?Game=0527&Score=hello", 400},
      {"truncated", target.substr(0, target.size() - 7), 400},
      {"another game", "/Scores.php?Game=0528" + query.substr(query.find('&')), 404},
      {"implausible", ScoreTarget(tooGood), 422},
      {"negative", ScoreTarget(negative), 422},
      {"beyond the caps", ScoreTarget(huge), 422},
      {"two game types", ScoreTarget(twoTypes), 400},
      {"oversized", "/Scores.php" + query + std::string(9000, 'x'), 414},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpResult reply = Get(server->port(), c.target);
    EXPECT_EQ(reply.status, c.status) << reply.head;
    // One line saying why, nothing that looks like a table.
    EXPECT_FALSE(reply.body.empty());
    EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << reply.body;
    EXPECT_EQ(reply.body.find("OnlineScores"), std::string::npos);
  }
  const HttpResult json = Get(server->port(), "/scores.json");
  EXPECT_EQ(json.body.find("\"entries\":[{"), std::string::npos) << "nothing was stored: " << json.body;
  EXPECT_EQ(SendScores(server->port(), good).status, 200);
  EXPECT_NE(Get(server->port(), "/scores.json").body.find("\"name\":\"Good\""), std::string::npos);
}

// Scores answered while the server is killed without warning are all there after a restart:
// each is committed before its answer leaves.
TEST_P(Store, EveryAnsweredScoreSurvivesSigkill) {
  auto server = StartServer();
  std::mutex mutex;
  std::set<int> answered;
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int s = 0; s < 4; ++s) {
    senders.emplace_back([&, s] {
      for (int i = 0; !stop; ++i) {
        const int n = 1000 * (s + 1) + i;
        const HttpResult reply = SendScores(server->port(), MakePlayer(n, "P" + std::to_string(n), {{10 + i, 50}, {0, 0}, {0, 0}}));
        if (reply.status == 200) {
          std::lock_guard<std::mutex> lock(mutex);
          answered.insert(n);
        }
        if (reply.status == 0) return;  // the server is gone
      }
    });
  }
  // Kill while requests are still arriving.
  while (true) {
    std::this_thread::sleep_for(5ms);
    std::lock_guard<std::mutex> lock(mutex);
    if (answered.size() >= 60) break;
  }
  const int status = server->Stop(SIGKILL);
  stop = true;
  for (std::thread& t : senders) t.join();
  EXPECT_TRUE(WIFSIGNALED(status));

  server->Start();
  ASSERT_TRUE(server->running()) << server->Log();
  const HttpResult json = Get(server->port(), "/scores.json");
  ASSERT_EQ(json.status, 200);
  // The page shows the best 20; the store has them all. Ask the store through the reply of a
  // request per player: each answered player is known and keeps its score (the same score sent
  // again changes nothing, which the log reports as "unchanged").
  for (int n : answered) {
    SCOPED_TRACE(n);
    const int i = n % 1000;
    const HttpResult again = SendScores(server->port(), MakePlayer(n, "P" + std::to_string(n), {{10 + i, 50}, {0, 0}, {0, 0}}));
    ASSERT_EQ(again.status, 200);
  }
  const std::string log = server->Log();
  EXPECT_EQ(log.find(" stored"), std::string::npos) << "an answered score was lost:\n" << log;
}

TEST_P(Store, TwoServersShareOneDatabase) {
  // On SQLite both use the same file, which its locking makes safe on one machine.
  auto first = StartServer();
  std::vector<std::string> extra = {"--rate-limit", "0"};
  ServerProcess second(first->database(), extra);
  ASSERT_TRUE(second.running()) << second.Log();
  std::vector<std::thread> senders;
  for (int s = 0; s < 2; ++s) {
    senders.emplace_back([&, s] {
      const int port = s == 0 ? first->port() : second.port();
      for (int i = 0; i < 20; ++i) {
        const int n = 100 * (s + 1) + i;
        EXPECT_EQ(SendScores(port, MakePlayer(n, "S" + std::to_string(n), {{0, 0}, {n, 50 * 10}, {0, 0}})).status, 200);
      }
    });
  }
  for (std::thread& t : senders) t.join();
  // Each server's answer shows the best of both.
  const Player probe = MakePlayer(999, "Probe", {{0, 0}, {0, 0}, {0, 0}});
  for (int port : {first->port(), second.port()}) {
    const HttpResult reply = SendScores(port, probe);
    ASSERT_EQ(reply.status, 200);
    const std::vector<sp::OnlineTable> tables = Tables(reply);
    EXPECT_EQ(tables[1][0].score, 219);
    EXPECT_EQ(tables[1][1].score, 218);
    EXPECT_EQ(Trim(tables[1][0].name), "S219");
  }
}

// Equal scores rank by who reached them first, not by player id, also within one second.
TEST_P(Store, TiesRankByWhoReachedTheScoreFirst) {
  auto server = StartServer();
  // Later players have lower ids, so an order by id would be the reverse.
  for (int n = 39; n >= 35; --n) {
    ASSERT_EQ(SendScores(server->port(), MakePlayer(n, "T" + std::to_string(n), {{100, 50}, {0, 0}, {0, 0}})).status, 200);
  }
  // Sending the same score again is no new score: the place stays.
  SendScores(server->port(), MakePlayer(38, "T38", {{100, 50}, {0, 0}, {0, 0}}));
  const std::vector<sp::OnlineTable> tables = Tables(SendScores(server->port(), MakePlayer(34, "Probe", {{0, 0}, {0, 0}, {0, 0}})));
  for (int place = 0; place < 5; ++place) {
    EXPECT_EQ(Trim(tables[0][place].name), "T" + std::to_string(39 - place)) << "place " << place + 1;
  }
  const std::string json = Get(server->port(), "/scores.json").body;
  EXPECT_LT(json.find("\"T39\""), json.find("\"T35\"")) << json;
}

// The database fails and comes back while the server runs: every request meanwhile is a 503
// with one line, nothing stays held (more failed reads than the store has reading
// connections), and the next request after is served as usual, with what was answered 200
// kept. SQLite: the table is renamed away; PostgreSQL: the sessions are ended, then the
// cluster is stopped and started.
class ClusterControl {
 public:
  // pg_virtualenv's cluster: the first one pg_lsclusters lists.
  ClusterControl() {
    FILE* list = popen("pg_lsclusters -h 2>/dev/null", "r");
    char version[32] = {}, name[64] = {};
    if (list && std::fscanf(list, "%31s %63s", version, name) == 2) cluster_ = std::string(version) + " " + name;
    if (list) pclose(list);
  }
  ~ClusterControl() {
    if (stopped_) Run("start");
  }
  bool Run(const std::string& action) {
    if (cluster_.empty()) return false;
    stopped_ = action == "stop";
    return std::system(("pg_ctlcluster " + cluster_ + " " + action + " >/dev/null 2>&1").c_str()) == 0;
  }

 private:
  std::string cluster_;
  bool stopped_ = false;
};

void ExecOn(const std::string& backend, const std::string& database, const char* sql) {
  if (backend == "postgresql") {
    PGconn* conn = PQconnectdb(kPostgresUrl);
    PQclear(PQexec(conn, sql));
    PQfinish(conn);
    return;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST_P(Store, TheDatabaseGoesAwayAndComesBack) {
  auto server = StartServer();
  int next = 200;
  const auto send = [&](int score) {
    const int n = next++;
    return SendScores(server->port(), MakePlayer(n, "D" + std::to_string(n), {{score, 50}, {0, 0}, {0, 0}}));
  };
  ASSERT_EQ(send(1).status, 200);
  const auto failing = [&](const char* what) {
    SCOPED_TRACE(what);
    for (int i = 0; i < 20; ++i) {
      const HttpResult reply = send(2);
      ASSERT_EQ(reply.status, 503) << reply.head << server->Log();
      EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << reply.body;
    }
  };
  const auto recovered = [&](const char* what, int score) {
    SCOPED_TRACE(what);
    const HttpResult reply = send(score);
    ASSERT_EQ(reply.status, 200) << reply.head << server->Log();
    EXPECT_EQ(Tables(reply)[0][0].score, score);
    EXPECT_NE(Get(server->port(), "/scores.json").body.find("\"score\":" + std::to_string(score)), std::string::npos);
  };

  if (GetParam() == "sqlite") {
    ExecOn("sqlite", server->database(), "ALTER TABLE bests RENAME TO bests_away");
    failing("table renamed away");
    ExecOn("sqlite", server->database(), "ALTER TABLE bests_away RENAME TO bests");
    recovered("table back", 30);
    return;
  }
  // Every session of the server ends: the next request reconnects and prepares its statements
  // again, on the writer's link as on the readers'.
  ExecOn("postgresql", "",
         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"
         " AND datname = current_database()");
  recovered("sessions ended", 40);
  ClusterControl cluster;
  if (!cluster.Run("stop")) GTEST_SKIP() << "cannot stop the PostgreSQL cluster with pg_ctlcluster";
  failing("cluster stopped");
  ASSERT_TRUE(cluster.Run("start"));
  recovered("cluster started", 50);
}

// A database made before ties were ranked by arrival opens as it is: its scores stay, ranked by
// their second as before, and a later equal score ranks after them.
TEST_P(Store, ADatabaseFromBeforeArrivalOrderKeepsItsScores) {
  TempDir dir;
  const std::string database = GetParam() == "sqlite" ? dir.path() + "/old.sqlite" : database_;
  const char* old[] = {
      "CREATE TABLE players (player_id TEXT PRIMARY KEY, name TEXT NOT NULL)",
      "CREATE TABLE bests (game INTEGER NOT NULL, game_type INTEGER NOT NULL,"
      " player_id TEXT NOT NULL REFERENCES players (player_id), score BIGINT NOT NULL,"
      " companion BIGINT NOT NULL, reached_at BIGINT NOT NULL, PRIMARY KEY (game, game_type, player_id))",
      "CREATE INDEX bests_rank ON bests (game, game_type, score DESC, reached_at, player_id)",
      "INSERT INTO players VALUES ('20261213000000002', 'Early        '), ('20261213000000001', 'Late         ')",
      "INSERT INTO bests VALUES (527, 1, '20261213000000002', 90, 50, 1700000000),"
      " (527, 1, '20261213000000001', 90, 50, 1700000100)",
  };
  for (const char* sql : old) ExecOn(GetParam(), database, sql);
  ServerProcess server(database, {"--rate-limit", "0"});
  ASSERT_TRUE(server.running()) << server.Log();
  ASSERT_EQ(SendScores(server.port(), MakePlayer(0, "New", {{90, 50}, {0, 0}, {0, 0}})).status, 200);
  const std::vector<sp::OnlineTable> tables = Tables(SendScores(server.port(), MakePlayer(3, "Probe", {{0, 0}, {0, 0}, {0, 0}})));
  EXPECT_EQ(Trim(tables[0][0].name), "Early");
  EXPECT_EQ(Trim(tables[0][1].name), "Late");
  EXPECT_EQ(Trim(tables[0][2].name), "New");
}

INSTANTIATE_TEST_SUITE_P(Databases, Store, testing::ValuesIn(Backends()),
                         [](const testing::TestParamInfo<std::string>& backend) { return backend.param; });

// --- HTTP guards and operation (SQLite) ---

TEST(Server, HalfARequestIsCutOffAndDoesNotStallOthers) {
  ServerProcess server;
  ASSERT_TRUE(server.running()) << server.Log();
  std::thread slow([&] {
    const auto start = std::chrono::steady_clock::now();
    const HttpResult reply = RawExchange(server.port(), "GET /Scores.php?Game=0527&Score=abc HTTP/1.0\r\nHost: 12", 20s);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.status, 408) << reply.head;
    EXPECT_TRUE(reply.closed);
    EXPECT_LT(took, 10s);
  });
  // Several slow clients at once hold no worker the others need.
  std::vector<std::thread> slowMore;
  for (int i = 0; i < 40; ++i) {
    slowMore.emplace_back([&] { RawExchange(server.port(), "GET / HTTP/1.0\r\n", 20s); });
  }
  std::this_thread::sleep_for(300ms);
  const auto start = std::chrono::steady_clock::now();
  const HttpResult page = Get(server.port(), "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "a slow client stalled the server";
  slow.join();
  for (std::thread& t : slowMore) t.join();
}

TEST(Server, RateLimitPerAddress) {
  ServerProcess server("", {"--rate-limit", "3", "--rate-window", "60"});
  ASSERT_TRUE(server.running()) << server.Log();
  const Player dan = MakePlayer(9, "Dan", {{10, 50}, {0, 0}, {0, 0}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendScores(server.port(), dan).status, 200);
  const HttpResult limited = SendScores(server.port(), dan);
  EXPECT_EQ(limited.status, 429);
  EXPECT_NE(limited.body.find("too many"), std::string::npos);
  EXPECT_EQ(Get(server.port(), "/").status, 200) << "the page is not a score request";
}

TEST(Server, PagesAndUnknownPaths) {
  ServerProcess server;
  ASSERT_TRUE(server.running()) << server.Log();
  SendScores(server.port(), MakePlayer(10, "<script>alert", {{100, 50}, {0, 0}, {0, 0}}));
  SendScores(server.port(), MakePlayer(11, "a\"b&c'd\\e{f", {{50, 50}, {0, 0}, {0, 0}}));
  const HttpResult page = Get(server.port(), "/");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.head.find("text/html; charset=utf-8"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;script&gt;alert"), std::string::npos);
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_NE(page.body.find("a&quot;b&amp;c&#39;d\\e{f"), std::string::npos) << page.body;
  EXPECT_NE(page.body.find("name=\"viewport\""), std::string::npos);

  const HttpResult json = Get(server.port(), "/scores.json");
  EXPECT_NE(json.head.find("application/json"), std::string::npos);
  EXPECT_NE(json.body.find(R"("name":"a\"b&c'd\\e{f")"), std::string::npos) << json.body;

  // In the game's reply a "{" in a name would shift every later field: it is replaced.
  const std::vector<sp::OnlineTable> tables = Tables(SendScores(server.port(), MakePlayer(12, "x", {{0, 0}, {0, 0}, {0, 0}})));
  EXPECT_EQ(tables[0][1].score, 50);
  EXPECT_EQ(tables[0][1].name.find('{'), std::string::npos);

  const HttpResult missing = Get(server.port(), "/nothing-here");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "no such page\n");
  // A base URL with a path of its own still reaches the score table.
  EXPECT_EQ(Get(server.port(), "/games/gorbulin" + ScoreTarget(MakePlayer(13, "Path", {{1, 50}, {0, 0}, {0, 0}}))).status, 200);
}

// The front reads and checks every head itself; what it refuses gets a status and one line.
TEST(Server, HeadsTheFrontChecks) {
  ServerProcess server;
  ASSERT_TRUE(server.running()) << server.Log();
  struct Case {
    const char* what;
    std::string request;
    int status;
    const char* inHead;  // must appear in the answer's head
  } cases[] = {
      {"POST", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405, "Allow: GET, HEAD"},
      // A length of nothing is no body, however it is written.
      {"GET with Content-Length: 0", "GET /scores.json HTTP/1.0\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 200,
       "application/json"},
      {"GET with Content-Length: 000", "GET /scores.json HTTP/1.0\r\nHost: x\r\nContent-Length:  000 \r\n\r\n", 200,
       "application/json"},
      {"GET with Content-Length: 01", "GET /scores.json HTTP/1.0\r\nHost: x\r\nContent-Length: 01\r\n\r\n", 413, ""},
      {"GET with a body", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 413, "Connection: close"},
      {"Content-Length that is no number", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", 400, ""},
      {"unknown HTTP version", "GET / HTTP/2.0\r\n\r\n", 505, ""},
      {"no version", "GET /\r\n\r\n", 400, ""},
      {"header without a colon", "GET / HTTP/1.0\r\nHost x\r\n\r\n", 400, ""},
      {"folded header", "GET / HTTP/1.0\r\nHost: x\r\n  y\r\n\r\n", 400, ""},
      {"control byte in the target", "GET /\x01 HTTP/1.0\r\n\r\n", 400, ""},
      {"head of 16 KiB and more", "GET / HTTP/1.0\r\nX: " + std::string(16400, 'x') + "\r\n\r\n", 431, ""},
      {"bare LF line ends", "GET /scores.json HTTP/1.0\nHost: x\n\n", 200, "application/json"},
      {"absolute target", "GET http://127.0.0.1/scores.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 200,
       "application/json"},
      // More bytes after the head do not cost the answer.
      {"more after the head", "GET / HTTP/1.0\r\n\r\nGET / HTTP/1.0\r\n\r\n", 200, "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpResult reply = RawExchange(server.port(), c.request);
    EXPECT_EQ(reply.status, c.status) << reply.head;
    EXPECT_TRUE(reply.closed);
    EXPECT_NE(reply.head.find(c.inHead), std::string::npos) << reply.head;
    if (c.status != 200) {
      EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << reply.body;
    }
  }
  // HTTP/1.1 keeps the connection open for the leaderboard: pipelined requests are answered in
  // turn, and the last says close.
  const HttpResult two = RawExchange(server.port(), "GET /scores.json HTTP/1.1\r\nHost: x\r\n\r\nGET / HTTP/1.1\r\n"
                                                    "Host: x\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(two.closed);
  EXPECT_NE(two.head.find("Connection: keep-alive"), std::string::npos) << two.head;
  EXPECT_NE(two.body.find("HTTP/1.1 200 OK"), std::string::npos);
  EXPECT_NE(two.body.find("Connection: close"), std::string::npos);
  EXPECT_NE(two.body.find("<!DOCTYPE html>"), std::string::npos);
  // HEAD gets the head of the GET answer and no body.
  const HttpResult get = Get(server.port(), "/scores.json");
  const HttpResult head = RawExchange(server.port(), "HEAD /scores.json HTTP/1.0\r\n\r\n");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.head, get.head);
  EXPECT_EQ(head.body, "");
}

// A small tmpfs mounted for one test, unmounted with the object.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& size) {
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return dir_.path(); }
  // Writes a file until the disk is full.
  void Fill() {
    FILE* filler = std::fopen((path() + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  void Free() { std::filesystem::remove(path() + "/filler"); }

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string error_;
};

// SQLite on a full disk: scores are refused with 503 while there is no space, nothing is held,
// and once there is space again the next score is stored, without a restart. Every score
// answered 200 is there after.
TEST(Server, AFullDiskIsA503UntilThereIsSpaceAgain) {
  SmallDisk disk("2m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs to fill (needs root): " << disk.error();
  std::vector<int> answered;
  {
    ServerProcess server(disk.path() + "/scores.sqlite", {"--rate-limit", "0"});
    ASSERT_TRUE(server.running()) << server.Log();
    const auto send = [&](int n) {
      const HttpResult reply = SendScores(server.port(), MakePlayer(n, "F" + std::to_string(n), {{n, 50}, {0, 0}, {0, 0}}));
      if (reply.status == 200) answered.push_back(n);
      return reply;
    };
    ASSERT_EQ(send(1).status, 200);
    disk.Fill();
    // What the database file and its log still had room for may take a few more.
    int n = 2;
    while (n < 60 && send(n).status == 200) ++n;
    ASSERT_LT(n, 60) << "no score was refused on a full disk";
    for (int i = 0; i < 20; ++i) {
      const HttpResult reply = send(100 + i);
      EXPECT_EQ(reply.status, 503) << reply.head;
      EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << reply.body;
    }
    disk.Free();
    const HttpResult reply = send(150);
    ASSERT_EQ(reply.status, 200) << reply.head << server.Log();
    EXPECT_EQ(Tables(reply)[0][0].score, 150);
    server.Stop(SIGKILL);
    server.Start();
    ASSERT_TRUE(server.running()) << server.Log();
    // Each answered score is known: sent again, it changes nothing. A refused one is new.
    for (int m : answered) {
      EXPECT_EQ(SendScores(server.port(), MakePlayer(m, "F" + std::to_string(m), {{m, 50}, {0, 0}, {0, 0}})).status, 200);
    }
    EXPECT_EQ(server.Log().find(" stored"), std::string::npos) << "an answered score was lost:\n" << server.Log();
    EXPECT_EQ(SendScores(server.port(), MakePlayer(100, "F100", {{100, 50}, {0, 0}, {0, 0}})).status, 200);
    EXPECT_NE(server.Log().find(" stored"), std::string::npos) << "a refused score was kept";
  }
}

TEST(Server, StopsCleanlyOnSigterm) {
  ServerProcess server;
  ASSERT_TRUE(server.running()) << server.Log();
  EXPECT_EQ(SendScores(server.port(), MakePlayer(14, "Eve", {{10, 50}, {0, 0}, {0, 0}})).status, 200);
  const int status = server.Stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(server.Log().find("gorbulin-scores: stopped"), std::string::npos);
}

TEST(Server, CommandLine) {
  const std::string binary = BinaryDir() + "/server/gorbulin-scores";
  struct Case {
    std::string args;
    int status;
    const char* output;
  } cases[] = {
      {"--help", 0, "--listen ADDR:PORT"},
      {"--version", 0, "gorbulin-scores "},
      {"--listen nowhere", 2, "usage:"},
      {"--rate-limit -1", 2, "usage:"},
      {"--bogus", 2, "usage:"},
      {"--database /nonexistent-dir/x.sqlite --listen 127.0.0.1:0", 1, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    FILE* out = popen((binary + " " + c.args + " 2>&1").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    const int status = pclose(out);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << text;
    EXPECT_NE(text.find(c.output), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace servertest
