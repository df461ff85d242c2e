// store_internal.h: what the store's two database back ends provide to the shared store logic
// (group commit, connection pool) in score_store.cpp. Not part of the server's interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/score_store.h"

namespace scoreserver {

// What the store holds about one player for one game.
struct PlayerRecord {
  bool known = false;               // the player has a row
  std::string name;                 // latest name
  std::vector<ReportedBest> bests;  // stored bests of the game, any order
};

// One database connection, used by one thread at a time. Every operation throws StoreError.
class StoreConnection {
 public:
  virtual ~StoreConnection() = default;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  // Never throws: used on the way out of a failed transaction.
  virtual void Rollback() noexcept = 0;
  // Inside an open transaction: sets the player's name and raises every stored best that the
  // submission beats (the database compares, so concurrent writers cannot lower a best).
  virtual void Apply(const Submission& submission) = 0;
  virtual PlayerRecord ReadPlayer(const std::string& playerId, int game) = 0;
  virtual Boards Top(int game, int gameTypes, int limit) = 0;
  // True when the link to the database is lost (a new connection may succeed where this one
  // failed); never for a file.
  virtual bool Broken() const { return false; }
  // The shared rate-limit count (ScoreStore::CountRequest), in its own short transaction, and
  // the removal of counts whose window ended `windowMs` ago or more. Only a back end that keeps
  // shared counts has them.
  virtual int64_t CountRequest(const std::string& address, int64_t windowMs, int64_t cap) {
    throw StoreError("this database keeps no shared request counts");
  }
  virtual void ForgetEndedWindows(int64_t windowMs) {}
};

using Connector = std::function<std::unique_ptr<StoreConnection>()>;

// Each creates the schema when it is missing, then returns a factory of further connections.
Connector OpenSqlite(const std::string& path);
Connector OpenPostgres(const std::string& url);

// Tables and indexes shared by both back ends (both accept this SQL as it stands). kTables first,
// then each back end adds reached_order to a table made before it existed (kAddOrderColumn
// where the column is missing, then kFillOrder), then kIndexes.
inline constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS players ("
    " player_id TEXT PRIMARY KEY,"  // the 17-digit identity the game made
    " name TEXT NOT NULL)",         // the latest name sent
    "CREATE TABLE IF NOT EXISTS bests ("
    " game INTEGER NOT NULL,"       // the kit's game number
    " game_type INTEGER NOT NULL,"  // 1 Easy, 2 Normal, 3 Hard
    " player_id TEXT NOT NULL REFERENCES players (player_id),"
    " score BIGINT NOT NULL,"
    " companion BIGINT NOT NULL,"
    " reached_at BIGINT NOT NULL,"  // Unix seconds
    " reached_order BIGINT NOT NULL DEFAULT 0,"  // Unix microseconds of the request: ranks ties
    " PRIMARY KEY (game, game_type, player_id))",
};
inline constexpr const char* kAddOrderColumn = "ALTER TABLE bests ADD COLUMN reached_order BIGINT NOT NULL DEFAULT 0";
// Rows from before the column rank by their second, as they did.
inline constexpr const char* kFillOrder = "UPDATE bests SET reached_order = reached_at * 1000000 WHERE reached_order = 0";
inline constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS bests_order ON bests (game, game_type, score DESC, reached_order, player_id)",
    "DROP INDEX IF EXISTS bests_rank",  // the index before reached_order
    // A player's own bests, read by every request before deciding whether to write.
    "CREATE INDEX IF NOT EXISTS bests_player ON bests (player_id, game)",
};

// Applies one submission: the name, then each reported best above 0 that beats the stored one.
// Parameters: $1 player, $2 name / $1 game, $2 type, $3 player, $4 score, $5 companion, $6 now,
// $7 arrival.
inline constexpr const char* kUpsertPlayer =
    "INSERT INTO players (player_id, name) VALUES ($1, $2)"
    " ON CONFLICT (player_id) DO UPDATE SET name = excluded.name"
    " WHERE players.name <> excluded.name";
inline constexpr const char* kUpsertBest =
    "INSERT INTO bests (game, game_type, player_id, score, companion, reached_at, reached_order)"
    " VALUES ($1, $2, $3, $4, $5, $6, $7)"
    " ON CONFLICT (game, game_type, player_id) DO UPDATE"
    " SET score = excluded.score, companion = excluded.companion,"
    " reached_at = excluded.reached_at, reached_order = excluded.reached_order"
    " WHERE excluded.score > bests.score";
inline constexpr const char* kSelectPlayer = "SELECT name FROM players WHERE player_id = $1";
inline constexpr const char* kSelectBests =
    "SELECT game_type, score, companion FROM bests WHERE player_id = $1 AND game = $2";

}  // namespace scoreserver
