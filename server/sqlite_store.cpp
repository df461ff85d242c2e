// sqlite_store.cpp: the SQLite back end: a file in write-ahead-log mode with full syncs, so a
// committed transaction survives a crash or a power cut; readers never wait for the writer.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "server/store_internal.h"

namespace scoreserver {
namespace {

// Another process writing the same file holds its lock this long at most before we give up.
constexpr int kBusyTimeoutMs = 5000;

// Owns one prepared statement for the life of its connection. SQLITE_PREPARE_PERSISTENT tells
// SQLite it will be run many times. Copying is deleted because the destructor finalizes the
// handle, and a copy would finalize it twice.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Starts a new execution; parameters are named $1, $2 ... as in the shared SQL.
  Statement& Reset() {
    // Clears the last run and every bound value, so a parameter not bound in the next run is NULL
    // and never a leftover from the run before.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
  }
  Statement& Bind(int n, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone before Step
    // runs.
    Check(sqlite3_bind_text(stmt_, Index(n), text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int n, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, Index(n), value));
    return *this;
  }
  // True while there is a row; false when done.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Reset at once: a statement left in the middle would keep its read transaction open.
    const std::string message = sqlite3_errmsg(db_);
    // The message is copied first because the reset can replace the connection's error text.
    sqlite3_reset(stmt_);
    throw StoreError("sqlite: " + message);
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    // A NULL column gives an empty string. The byte count is read after the text, so it measures
    // the converted text and keeps any embedded zero bytes.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : "";
  }

 private:
  // Looks the parameter up by its name "$n" on every bind. For example, Bind(3, x) finds "$3"
  // wherever the SQL places it, and a statement without "$3" throws rather than binding nothing.
  int Index(int n) const {
    char name[16];
    std::snprintf(name, sizeof name, "$%d", n);
    const int index = sqlite3_bind_parameter_index(stmt_, name);
    if (index == 0) throw StoreError("sqlite: no parameter $" + std::to_string(n));
    return index;
  }
  void Check(int rc) const {
    if (rc != SQLITE_OK) throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// One sqlite3 handle opened with NOMUTEX, so it must be used by one thread at a time. The pool in
// score_store.cpp lends each connection to a single thread.
class SqliteConnection : public StoreConnection {
 public:
  explicit SqliteConnection(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // A failed open may still return a handle that carries the message; a null handle means
      // allocation failed. Either way the handle is closed before throwing.
      const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("sqlite: cannot open " + path + ": " + message);
    }
    try {
      // While another writer holds the file's lock, statements wait up to kBusyTimeoutMs before
      // failing with a busy error.
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
      Exec("PRAGMA journal_mode = WAL");
      Exec("PRAGMA synchronous = FULL");
      Exec("PRAGMA foreign_keys = ON");
    } catch (...) {
      sqlite3_close(db_);
      throw;
    }
  }
  ~SqliteConnection() override {
    // Finalizes every prepared statement first, because sqlite3_close refuses to close a handle
    // that still has unfinalized statements.
    statements_ = {};
    sqlite3_close(db_);
  }

  // Runs as one immediate transaction, so two servers starting on the same file cannot both add
  // and fill reached_order. The indexes come last, after the column is ensured. Any failure rolls
  // everything back and rethrows.
  void CreateSchema() {
    Exec("BEGIN IMMEDIATE");
    try {
      for (const char* sql : kTables) Exec(sql);
      if (!HasColumn("bests", "reached_order")) {
        Exec(kAddOrderColumn);
        Exec(kFillOrder);
      }
      for (const char* sql : kIndexes) Exec(sql);
      Exec("COMMIT");
    } catch (...) {
      Rollback();
      throw;
    }
  }

  bool HasColumn(const char* table, const char* column) {
    // The table name is pasted into the SQL; here it is only ever called with a literal.
    Statement info(db_, ("SELECT name FROM pragma_table_info('" + std::string(table) + "')").c_str());
    while (info.Step()) {
      if (info.Text(0) == column) return true;
    }
    return false;
  }

  void Begin() override { Exec("BEGIN IMMEDIATE"); }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() noexcept override {
    // Rolls back only while a transaction is open, so it does nothing after a failed BEGIN or a
    // COMMIT. Errors are ignored, which lets catch blocks call it.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // Writes the player row, then one row per best above 0. Scores of 0 or less are skipped, as
  // NeedsWrite skips them.
  void Apply(const Submission& s) override {
    Prepared().upsertPlayer.Reset().Bind(1, s.playerId).Bind(2, s.name).Step();
    for (const ReportedBest& best : s.bests) {
      if (best.score <= 0) continue;
      Prepared().upsertBest.Reset().Bind(1, s.game).Bind(2, best.gameType).Bind(3, s.playerId)
          .Bind(4, best.score).Bind(5, best.companion).Bind(6, s.now).Bind(7, s.arrival).Step();
    }
  }

  PlayerRecord ReadPlayer(const std::string& playerId, int game) override {
    PlayerRecord record;
    Statement& player = Prepared().selectPlayer.Reset().Bind(1, playerId);
    if (player.Step()) {
      record.known = true;
      record.name = player.Text(0);
    }
    Statement& bests = Prepared().selectBests.Reset().Bind(1, playerId).Bind(2, game);
    while (bests.Step()) {
      record.bests.push_back({static_cast<int>(bests.Int(0)), static_cast<int>(bests.Int(1)),
                              static_cast<int>(bests.Int(2))});
    }
    // The player statement may stop at a row without reaching DONE. Resetting both ends their
    // reads, so an idle pooled connection holds no read snapshot open.
    player.Reset();
    bests.Reset();
    return record;
  }

  Boards Top(int game, int gameTypes, int limit) override {
    // Sized to gameTypes, so a type without rows still has an empty list. Type t goes to
    // boards[t-1]; with gameTypes 3, the query runs for types 1, 2 and 3.
    Boards boards(gameTypes);
    Statement& top = Prepared().top;
    for (int t = 1; t <= gameTypes; ++t) {
      top.Reset().Bind(1, game).Bind(2, t).Bind(3, limit);
      while (top.Step()) {
        boards[t - 1].push_back({top.Text(0), static_cast<int>(top.Int(1)), static_cast<int>(top.Int(2)),
                                 top.Int(3)});
      }
    }
    top.Reset();
    return boards;
  }

 private:
  struct Statements {
    // The top query ranks by higher score, then earlier reached_order, then player_id. The last
    // key makes the order total, so equal rows come out the same on every read.
    Statements(sqlite3* db)
        : upsertPlayer(db, kUpsertPlayer),
          upsertBest(db, kUpsertBest),
          selectPlayer(db, kSelectPlayer),
          selectBests(db, kSelectBests),
          top(db,
              "SELECT p.name, b.score, b.companion, b.reached_at FROM bests b"
              " JOIN players p ON p.player_id = b.player_id"
              " WHERE b.game = $1 AND b.game_type = $2"
              " ORDER BY b.score DESC, b.reached_order, b.player_id LIMIT $3") {}
    Statement upsertPlayer, upsertBest, selectPlayer, selectBests, top;
  };

  // Prepared on first use, after the schema exists.
  Statements& Prepared() {
    // Preparing any of them would fail on a missing table, so they are made only after
    // CreateSchema has run.
    if (!statements_) statements_ = std::make_unique<Statements>(db_);
    return *statements_;
  }

  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      // The error text from sqlite3_exec is owned by the caller and freed with sqlite3_free; when
      // it is null, the connection's message is used.
      const std::string message = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw StoreError("sqlite: " + message);
    }
  }

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> statements_;
};

}  // namespace

Connector OpenSqlite(const std::string& path) {
  // Opens one connection only to create or upgrade the schema, then discards it. The returned
  // connector opens a new connection per call, with the path copied into it.
  SqliteConnection(path).CreateSchema();
  return [path]() -> std::unique_ptr<StoreConnection> { return std::make_unique<SqliteConnection>(path); };
}

}  // namespace scoreserver
