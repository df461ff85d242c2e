// score_store.h: the score server's store: every player's latest name and best score per game
// type, kept durably in SQLite (a file path) or PostgreSQL (a postgresql:// URL).
//
// Called from the HTTP worker threads; every operation is thread-safe. Writes go through one
// writer thread that commits the requests waiting at that moment in one transaction (a group
// commit), so a burst of new bests costs one durable sync, not one per request. Record returns
// only once its transaction is committed: a caller that answers after Record never answers a
// score that could still be lost.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace scoreserver {

// A failure of the database (cannot open, disk full, connection lost). The request that met it
// is answered with a server error and may be sent again.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One game type's best score as a player reports it.
struct ReportedBest {
  int gameType = 0;   // 1 Easy, 2 Normal, 3 Hard
  int score = 0;      // points, >= 0
  int companion = 0;  // the game's companion value recorded with the score (50 per level)
};

// What one valid request asks the store to keep.
struct Submission {
  std::string playerId;             // 17 digits
  std::string name;                 // 13 characters as sent, spaces included
  int game = 0;                     // the kit's game number (527 for Gorbulin)
  std::vector<ReportedBest> bests;  // only scores above 0 matter
  int64_t now = 0;                  // Unix seconds: when the request arrived
  int64_t arrival = 0;              // Unix microseconds, distinct per request of one server: ranks
                                    // equal scores by who reached them first
};

// One row of a leaderboard.
struct BoardEntry {
  std::string name;
  int score = 0;
  int companion = 0;
  int64_t reachedAt = 0;  // Unix seconds when the score was first reported
  bool operator==(const BoardEntry&) const = default;
};

// The best entries of each game type 1..gameTypes, best first; of equal scores the one reached
// first comes first.
using Boards = std::vector<std::vector<BoardEntry>>;

enum class RecordResult { kStored, kUnchanged };

class ScoreStore {
 public:
  // Opens (and on first use creates) the store: a "postgresql://" or "postgres://" URL opens
  // PostgreSQL, anything else is a SQLite file path. Throws StoreError.
  static std::unique_ptr<ScoreStore> Open(const std::string& database);
  virtual ~ScoreStore() = default;

  // Keeps the name and every reported best that beats the player's stored one. Returns once
  // the change is committed (kStored) or when there was nothing to change (kUnchanged).
  // Throws StoreError.
  virtual RecordResult Record(const Submission& submission) = 0;
  // The best `limit` entries of each game type 1..gameTypes of a game. Throws StoreError.
  virtual Boards Top(int game, int gameTypes, int limit) = 0;
  // "sqlite" or "postgresql", for the log.
  virtual std::string Kind() const = 0;

  // True when the database can keep the rate limit's counts for every server sharing it
  // (PostgreSQL). A SQLite file serves one machine, whose server counts in memory.
  virtual bool SharesRequestCounts() const { return false; }
  // Counts one request of `address` in the shared fixed window of `windowMs` milliseconds that
  // holds the database's present time (a new window starts with the first request after the
  // last one ended) and returns the window's count so far, at most `cap`. Throws StoreError,
  // also when the database keeps no shared counts.
  virtual int64_t CountRequest(const std::string& address, int64_t windowMs, int64_t cap);
};

}  // namespace scoreserver
