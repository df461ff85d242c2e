// score_scale.cpp: how the score server's store and service hold up as players grow. Fills an
// empty database with N players and their bests through the store's own writer, then measures
// score writes (each a new player, through the service as a request is served: decode, store,
// the reply's tables) and leaderboard reads (the page and the JSON, cold after a change and
// cached), beside the disk's floor of one durable commit per write. Reports figures; it asserts
// nothing about time. It does check that the boards read back hold the best scores written.
//
//   score_scale --database DB [--players N] [--threads T] [--fill-threads F] [--seconds S]
//               [--reads R] [--fresh] [--fill-only] [--seed N]
//
// DB is a SQLite file or a postgresql:// URL, as for gorbulin-scores. The database must be
// empty; --fresh empties it first (deletes the SQLite file, drops the PostgreSQL tables).
// --fill-only stops after filling (tools/score-bench.sh then measures the server over HTTP).
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/score_protocol.h"
#include "server/score_service.h"
#include "server/score_store.h"

namespace {

namespace sp = scoreprotocol;
namespace ss = scoreserver;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: score_scale --database DB [--players N] [--threads T] [--fill-threads F]\n"
    "                   [--seconds S] [--reads R] [--fresh] [--fill-only] [--seed N]\n"
    "Fills an empty score database (a SQLite file or a postgresql:// URL) with N players\n"
    "(default 10000) through the store's writer from F threads (default 64), then measures for\n"
    "S seconds (default 5) score writes of new players from T threads (default 16), and R\n"
    "(default 200) leaderboard reads of each kind. --fresh empties the database first;\n"
    "--fill-only stops after filling.\n";

struct Options {
  std::string database;
  long players = 10000;
  int threads = 16;
  int fillThreads = 64;
  double seconds = 5;
  int reads = 200;
  bool fresh = false;
  bool fillOnly = false;
  unsigned seed = 527;
};

bool IsPostgres(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value below which `share` of the sorted samples lie.
double Percentile(std::vector<double>& samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t at = std::min(samples.size() - 1, static_cast<size_t>(share * static_cast<double>(samples.size())));
  return samples[at];
}

std::string PlayerId(long n) {
  char id[32];
  std::snprintf(id, sizeof id, "2027%013ld", n);
  return id;
}

// A player's bests as players spread: most play Easy, fewer Normal, fewest Hard; the levels
// reached fall off geometrically, each paying 4 points per second left of 61.
std::vector<ss::ReportedBest> BestsOf(long n, unsigned seed) {
  std::mt19937_64 random(seed * 1000003ULL + static_cast<unsigned long long>(n));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  static constexpr double kPlays[3] = {0.9, 0.6, 0.3};
  static constexpr double kMeanLevels[3] = {6, 4, 2.5};
  std::vector<ss::ReportedBest> bests;
  for (int t = 0; t < 3; ++t) {
    ss::ReportedBest best{t + 1, 0, 0};
    if (unit(random) < kPlays[t]) {
      const int levels = 1 + static_cast<int>(-std::log(1.0 - unit(random)) * kMeanLevels[t]);
      const int capped = std::min(levels, 2000);
      for (int l = 0; l < capped; ++l) best.score += 4 * static_cast<int>(5 + unit(random) * 50);
      best.companion = 50 * capped;
    }
    bests.push_back(best);
  }
  return bests;
}

ss::Submission SubmissionOf(long n, unsigned seed, int64_t arrival) {
  ss::Submission s;
  s.playerId = PlayerId(n);
  s.name = std::to_string(n);
  s.name.insert(s.name.begin(), 'P');
  s.name.resize(sp::kNameLength, ' ');
  s.game = sp::kGorbulinGame;
  s.bests = BestsOf(n, seed);
  s.now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  s.arrival = arrival;
  return s;
}

// The query of a score request for `s`, as the game sends it (without "Scores.php?").
std::string QueryOf(const ss::Submission& s) {
  sp::Payload payload;
  payload.identity = s.playerId;
  payload.name = s.name;
  payload.game = s.game;
  for (const ss::ReportedBest& b : s.bests) payload.scores.push_back({b.score, b.companion});
  static const sp::KeyTable key = sp::MakeKeyTable(sp::kGorbulinKeyword, sp::kGorbulinGame);
  const std::string prefix = sp::RequestPrefix(sp::kGorbulinGame);
  return prefix.substr(prefix.find('?') + 1) + sp::EncodePlaceholders(sp::Scramble(key, sp::BuildPayload(payload)));
}

bool Empty(const std::string& database, std::string& error) {
  if (IsPostgres(database)) {
    PGconn* conn = PQconnectdb(database.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(conn, "DROP TABLE IF EXISTS bests, players, rate_windows");
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    if (!ok) error = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
  }
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(database + suffix, ignored);
  return true;
}

// The disk's floor: one durable commit per write, one writer, on the same database server or
// in the same folder as the SQLite file. Returns commits per second.
double CommitFloor(const std::string& database, int commits) {
  if (IsPostgres(database)) {
    PGconn* conn = PQconnectdb(database.c_str());
    PQclear(PQexec(conn, "CREATE TABLE IF NOT EXISTS score_scale_floor (n INTEGER)"));
    const auto from = Clock::now();
    for (int i = 0; i < commits; ++i) PQclear(PQexec(conn, "INSERT INTO score_scale_floor VALUES (1)"));
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    PQclear(PQexec(conn, "DROP TABLE score_scale_floor"));
    PQfinish(conn);
    return commits / seconds;
  }
  const std::string path = database + ".floor";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE f (n INTEGER)", nullptr,
               nullptr, nullptr);
  const auto from = Clock::now();
  for (int i = 0; i < commits; ++i) sqlite3_exec(db, "INSERT INTO f VALUES (1)", nullptr, nullptr, nullptr);
  const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  sqlite3_close(db);
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
  return commits / seconds;
}

// What the scores take on disk: the SQLite file and its write-ahead log (which the writer's
// commits fill and copying into the file empties again), or PostgreSQL's tables and indexes.
void PrintSizes(const std::string& database) {
  if (IsPostgres(database)) {
    PGconn* conn = PQconnectdb(database.c_str());
    PGresult* r = PQexec(conn, "SELECT pg_total_relation_size('bests') + pg_total_relation_size('players')");
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
      std::printf("postgresql: scores %.1f MiB with their indexes\n",
                  std::strtod(PQgetvalue(r, 0, 0), nullptr) / (1 << 20));
    }
    PQclear(r);
    PQfinish(conn);
    return;
  }
  std::error_code none;
  const auto size = [&](const std::string& path) {
    const auto bytes = std::filesystem::file_size(path, none);
    return none ? 0.0 : static_cast<double>(bytes) / (1 << 20);
  };
  std::printf("sqlite: database %.1f MiB, write-ahead log %.1f MiB\n", size(database), size(database + "-wal"));
}

// Runs fn(index) for indexes first..last-1 spread over `threads` threads.
template <class Fn>
void Spread(int threads, long first, long last, Fn fn) {
  std::atomic<long> next{first};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (long i = next++; i < last; i = next++) fn(i);
    });
  }
  for (std::thread& t : pool) t.join();
}

bool ReadArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--database" && more) {
      o.database = argv[++i];
    } else if (arg == "--players" && more) {
      o.players = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--threads" && more) {
      o.threads = std::atoi(argv[++i]);
    } else if (arg == "--fill-threads" && more) {
      o.fillThreads = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && more) {
      o.seconds = std::atof(argv[++i]);
    } else if (arg == "--reads" && more) {
      o.reads = std::atoi(argv[++i]);
    } else if (arg == "--seed" && more) {
      o.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--fresh") {
      o.fresh = true;
    } else if (arg == "--fill-only") {
      o.fillOnly = true;
    } else {
      return false;
    }
  }
  return !o.database.empty() && o.players >= 0 && o.threads >= 1 && o.threads <= 1024 && o.fillThreads >= 1 &&
         o.fillThreads <= 1024 && o.seconds > 0 && o.reads >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!ReadArgs(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string error;
  if (o.fresh && !Empty(o.database, error)) {
    std::fprintf(stderr, "score_scale: cannot empty %s: %s\n", o.database.c_str(), error.c_str());
    return 1;
  }
  std::unique_ptr<ss::ScoreStore> store;
  try {
    store = ss::ScoreStore::Open(o.database);
    if (!store->Top(sp::kGorbulinGame, 3, 1)[0].empty() && !o.fresh) {
      std::fprintf(stderr, "score_scale: %s already holds scores; --fresh empties it\n", o.database.c_str());
      return 1;
    }
  } catch (const ss::StoreError& e) {
    std::fprintf(stderr, "score_scale: %s\n", e.what());
    return 1;
  }
  const std::string kind = store->Kind();
  std::printf("score_scale: %s, %ld players, %d threads\n", kind.c_str(), o.players, o.threads);

  // --- Fill ---
  std::atomic<int64_t> arrival{std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count()};
  std::atomic<long> failures{0};
  auto start = Clock::now();
  // Many threads, so that the writer's commits take many players each.
  Spread(o.fillThreads, 0, o.players, [&](long n) {
    try {
      store->Record(SubmissionOf(n, o.seed, arrival++));
    } catch (const ss::StoreError& e) {
      if (failures++ == 0) std::fprintf(stderr, "score_scale: %s\n", e.what());
    }
  });
  const double fillSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("fill: %ld players in %.1f s, %.0f a second through the store's writer\n", o.players, fillSeconds,
              o.players / std::max(fillSeconds, 1e-9));
  if (failures > 0) {
    std::fprintf(stderr, "score_scale: %ld players could not be stored\n", failures.load());
    return 1;
  }
  PrintSizes(o.database);
  if (o.fillOnly) return 0;

  // --- Writes: a new player each, through the service ---
  const double floor = CommitFloor(o.database, 300);
  std::printf("floor: %.0f durable commits a second, one write each (%.3f ms a commit)\n", floor, 1000 / floor);
  ss::RateLimiter unlimited(0, 60);
  ss::ScoreService service(*store, unlimited);
  std::mutex samplesMutex;
  std::vector<double> writeMs;
  std::atomic<long> nextPlayer{o.players};
  std::atomic<long> refused{0};
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  start = Clock::now();
  {
    std::vector<std::thread> pool;
    for (int t = 0; t < o.threads; ++t) {
      pool.emplace_back([&, t] {
        std::vector<double> mine;
        const std::string address = "192.0.2." + std::to_string(t);
        while (Clock::now() < until) {
          const long n = nextPlayer++;
          const std::string query = QueryOf(SubmissionOf(n, o.seed, 0));
          const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch()).count();
          const auto from = Clock::now();
          const ss::Answer answer = service.Score(query, address, nowMs);
          mine.push_back(Ms(Clock::now() - from));
          if (answer.status != 200 || answer.note != "stored") refused++;
        }
        std::lock_guard<std::mutex> lock(samplesMutex);
        writeMs.insert(writeMs.end(), mine.begin(), mine.end());
      });
    }
    for (std::thread& t : pool) t.join();
  }
  const double writeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double writeRate = static_cast<double>(writeMs.size()) / writeSeconds;
  const double writeP50 = Percentile(writeMs, 0.5), writeP99 = Percentile(writeMs, 0.99);
  std::printf("writes: %zu new players in %.1f s: %.0f a second (%.2f x the floor), p50 %.2f ms, p99 %.2f ms\n",
              writeMs.size(), writeSeconds, writeRate, writeRate / floor, writeP50, writeP99);
  if (refused > 0) {
    std::fprintf(stderr, "score_scale: %ld writes were not stored\n", refused.load());
    return 1;
  }
  PrintSizes(o.database);

  // --- Reads: cold (the first after a stored change reads the store and makes the page) and
  // cached (served from memory) ---
  struct ReadKind {
    const char* what;
    bool json;
    bool cold;
    std::vector<double> ms;
  } kinds[] = {{"page cold", false, true, {}}, {"page cached", false, false, {}},
               {"json cold", true, true, {}}, {"json cached", true, false, {}}};
  long changer = nextPlayer;
  for (ReadKind& k : kinds) {
    for (int i = 0; i < o.reads; ++i) {
      if (k.cold) service.Score(QueryOf(SubmissionOf(changer++, o.seed, 0)), "192.0.2.250", 0);
      const auto from = Clock::now();
      const ss::Answer answer = k.json ? service.Json() : service.Page();
      k.ms.push_back(Ms(Clock::now() - from));
      if (answer.status != 200) {
        std::fprintf(stderr, "score_scale: %s read failed: %s\n", k.what, answer.note.c_str());
        return 1;
      }
    }
  }
  for (ReadKind& k : kinds) {
    std::printf("read %-11s p50 %8.1f us, p99 %8.1f us\n", k.what, 1000 * Percentile(k.ms, 0.5),
                1000 * Percentile(k.ms, 0.99));
  }

  // --- The boards hold the best scores written ---
  const long written = changer;
  std::vector<std::vector<int>> expected(3);
  for (long n = 0; n < written; ++n) {
    for (const ss::ReportedBest& b : BestsOf(n, o.seed)) {
      if (b.score > 0) expected[static_cast<size_t>(b.gameType - 1)].push_back(b.score);
    }
  }
  const ss::Boards boards = store->Top(sp::kGorbulinGame, 3, ss::kPagePlaces);
  for (int t = 0; t < 3; ++t) {
    std::vector<int>& e = expected[static_cast<size_t>(t)];
    const size_t places = std::min<size_t>(e.size(), ss::kPagePlaces);
    std::partial_sort(e.begin(), e.begin() + static_cast<long>(places), e.end(), std::greater<int>());
    bool same = boards[static_cast<size_t>(t)].size() == places;
    for (size_t p = 0; same && p < places; ++p) same = boards[static_cast<size_t>(t)][p].score == e[p];
    if (!same) {
      std::fprintf(stderr, "score_scale: the board of game type %d does not hold the best scores written\n", t + 1);
      return 1;
    }
  }
  std::printf("boards: the best %d of each game type are the best scores of the %ld players written\n",
              ss::kPagePlaces, written);
  // One row of the table in the README: backend, players, fill rate, floor, writes per second
  // (and against the floor), write p50 and p99 in ms, then the reads' p50 in microseconds.
  std::printf("| %s | %ld | %.0f/s | %.0f/s | %.0f/s (%.2f x) | %.2f | %.2f | %.0f | %.1f | %.0f | %.1f |\n",
              kind.c_str(), o.players, o.players / std::max(fillSeconds, 1e-9), floor, writeRate, writeRate / floor,
              writeP50, writeP99, 1000 * Percentile(kinds[0].ms, 0.5), 1000 * Percentile(kinds[1].ms, 0.5),
              1000 * Percentile(kinds[2].ms, 0.5), 1000 * Percentile(kinds[3].ms, 0.5));
  return 0;
}
