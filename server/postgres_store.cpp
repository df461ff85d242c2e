// postgres_store.cpp: the PostgreSQL back end, for a service that outgrows one machine: any
// number of gorbulin-scores processes share one database. Every statement is prepared once per
// connection and run with its parameters apart from the SQL text.
#include <libpq-fe.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/store_internal.h"

namespace scoreserver {
namespace {

// Serialises schema creation when several servers start on an empty database together.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(527527)";

struct Prepared {
  const char* name;
  const char* sql;
  int params;
};
// The rate limit's windows, shared by every server of the database. UNLOGGED: a count is worth
// no disk sync (a database crash only empties the table, which starts every window anew).
// Times are the database's clock in Unix milliseconds, so servers whose clocks differ still
// share one window per address.
constexpr const char* kRateTable =
    "CREATE UNLOGGED TABLE IF NOT EXISTS rate_windows ("
    " address TEXT PRIMARY KEY,"
    " window_start BIGINT NOT NULL,"
    " count BIGINT NOT NULL)";

constexpr std::array<Prepared, 7> kStatements{{
    {"upsert_player", kUpsertPlayer, 2},
    {"upsert_best", kUpsertBest, 7},
    {"select_player", kSelectPlayer, 1},
    {"select_bests", kSelectBests, 2},
    // One round trip for every table: the index gives each game type's best rows directly.
    {"top",
     "SELECT t, x.name, x.score, x.companion, x.reached_at"
     " FROM generate_series(1, $2::int) AS t, LATERAL ("
     "  SELECT p.name, b.score, b.companion, b.reached_at, b.reached_order, b.player_id FROM bests b"
     "  JOIN players p ON p.player_id = b.player_id"
     "  WHERE b.game = $1::int AND b.game_type = t"
     "  ORDER BY b.score DESC, b.reached_order, b.player_id LIMIT $3::int) AS x"
     " ORDER BY t, x.score DESC, x.reached_order, x.player_id",
     3},
    // One request of $1 in windows of $2 ms: the row is locked while it changes, so requests
    // of one address on several servers are counted one after the other. A window that ended
    // (or lies in the future after the clock went back) starts again at 1. Capped at $3.
    {"count_request",
     "INSERT INTO rate_windows AS w (address, window_start, count) VALUES ($1, (extract(epoch FROM clock_timestamp()) * 1000)::bigint, 1)"
     " ON CONFLICT (address) DO UPDATE SET"
     " window_start = CASE WHEN excluded.window_start - w.window_start >= $2::bigint"
     "  OR excluded.window_start < w.window_start THEN excluded.window_start ELSE w.window_start END,"
     " count = CASE WHEN excluded.window_start - w.window_start >= $2::bigint"
     "  OR excluded.window_start < w.window_start THEN 1 ELSE LEAST(w.count + 1, $3::bigint) END"
     " RETURNING count",
     3},
    {"forget_windows", "DELETE FROM rate_windows WHERE window_start <= (extract(epoch FROM clock_timestamp()) * 1000)::bigint - $1::bigint", 1},
}};

class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return result_; }
  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
  int64_t Int(int row, int column) const { return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10); }

 private:
  PGresult* result_;
};

class PostgresConnection : public StoreConnection {
 public:
  explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
      const std::string message = Message();
      PQfinish(conn_);
      throw StoreError("postgresql: cannot connect: " + message);
    }
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  void CreateSchema() {
    Exec("BEGIN");
    try {
      Exec(kSchemaLock);
      for (const char* sql : kTables) Exec(sql);
      const Result column(PQexec(conn_,
                                 "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()"
                                 " AND table_name = 'bests' AND column_name = 'reached_order'"));
      if (PQresultStatus(column.get()) != PGRES_TUPLES_OK) throw StoreError("postgresql: " + Message());
      if (column.Rows() == 0) {
        Exec(kAddOrderColumn);
        Exec(kFillOrder);
      }
      for (const char* sql : kIndexes) Exec(sql);
      Exec(kRateTable);
      Commit();
    } catch (...) {
      Rollback();
      throw;
    }
  }

  void Begin() override {
    // A server restart or a dropped link breaks the connection; the next transaction
    // reconnects instead of failing for good.
    if (PQstatus(conn_) != CONNECTION_OK) {
      PQreset(conn_);
      prepared_ = false;
    }
    EnsurePrepared();
    Exec("BEGIN");
  }
  void Commit() override { Exec("COMMIT"); }
  bool Broken() const override { return PQstatus(conn_) != CONNECTION_OK; }
  void Rollback() noexcept override {
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      PQclear(PQexec(conn_, "ROLLBACK"));
    }
  }

  void Apply(const Submission& s) override {
    Run("upsert_player", {s.playerId, s.name});
    for (const ReportedBest& best : s.bests) {
      if (best.score <= 0) continue;
      Run("upsert_best", {std::to_string(s.game), std::to_string(best.gameType), s.playerId,
                          std::to_string(best.score), std::to_string(best.companion), std::to_string(s.now), std::to_string(s.arrival)});
    }
  }

  PlayerRecord ReadPlayer(const std::string& playerId, int game) override {
    EnsurePrepared();
    PlayerRecord record;
    const Result player = Run("select_player", {playerId});
    if (player.Rows() > 0) {
      record.known = true;
      record.name = player.Text(0, 0);
    }
    const Result bests = Run("select_bests", {playerId, std::to_string(game)});
    for (int r = 0; r < bests.Rows(); ++r) {
      record.bests.push_back({static_cast<int>(bests.Int(r, 0)), static_cast<int>(bests.Int(r, 1)),
                              static_cast<int>(bests.Int(r, 2))});
    }
    return record;
  }

  int64_t CountRequest(const std::string& address, int64_t windowMs, int64_t cap) override {
    EnsurePrepared();
    const Result count = Run("count_request", {address, std::to_string(windowMs), std::to_string(cap)});
    if (count.Rows() != 1) throw StoreError("postgresql: the request count returned no row");
    return count.Int(0, 0);
  }

  void ForgetEndedWindows(int64_t windowMs) override {
    EnsurePrepared();
    Run("forget_windows", {std::to_string(windowMs)});
  }

  Boards Top(int game, int gameTypes, int limit) override {
    EnsurePrepared();
    Boards boards(gameTypes);
    const Result top = Run("top", {std::to_string(game), std::to_string(gameTypes), std::to_string(limit)});
    for (int r = 0; r < top.Rows(); ++r) {
      const int64_t t = top.Int(r, 0);
      if (t < 1 || t > gameTypes) continue;
      boards[t - 1].push_back({top.Text(r, 1), static_cast<int>(top.Int(r, 2)),
                               static_cast<int>(top.Int(r, 3)), top.Int(r, 4)});
    }
    return boards;
  }

 private:
  std::string Message() const {
    std::string message = PQerrorMessage(conn_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
  }

  // Statements are prepared after the schema exists, once per connection.
  void EnsurePrepared() {
    if (prepared_) return;
    for (const Prepared& p : kStatements) {
      const Result result(PQprepare(conn_, p.name, p.sql, p.params, nullptr));
      if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) throw StoreError("postgresql: " + Message());
    }
    prepared_ = true;
  }

  void Exec(const char* sql) {
    PGresult* result = PQexec(conn_, sql);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw StoreError("postgresql: " + Message());
  }

  PGresult* RunRaw(const char* name, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    PGresult* result = PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(), nullptr,
                                      nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      PQclear(result);
      throw StoreError("postgresql: " + Message());
    }
    return result;
  }
  Result Run(const char* name, const std::vector<std::string>& params) { return Result(RunRaw(name, params)); }

  PGconn* conn_;
  bool prepared_ = false;
};

}  // namespace

Connector OpenPostgres(const std::string& url) {
  PostgresConnection(url).CreateSchema();
  return [url]() -> std::unique_ptr<StoreConnection> { return std::make_unique<PostgresConnection>(url); };
}

}  // namespace scoreserver
