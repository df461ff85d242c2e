// score_store.cpp: the store logic both back ends share: the group-commit writer thread and
// the pool of reading connections.
#include "server/score_store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "server/store_internal.h"

namespace scoreserver {
namespace {

// Most requests one transaction takes from the queue; a bigger burst waits for the next one.
constexpr size_t kMaxBatch = 512;
// Reading connections at most, each open for reuse: more threads wait for one instead of
// opening more (a PostgreSQL server allows some hundred connections for all servers together,
// and two cores gain nothing from more parallel readers).
constexpr size_t kMaxReaders = 16;

bool NeedsWrite(const PlayerRecord& stored, const Submission& submission) {
  if (!stored.known || stored.name != submission.name) return true;
  for (const ReportedBest& best : submission.bests) {
    if (best.score <= 0) continue;
    bool beaten = true;
    for (const ReportedBest& old : stored.bests) {
      if (old.gameType == best.gameType && old.score >= best.score) beaten = false;
    }
    if (beaten) return true;
  }
  return false;
}

class PooledStore : public ScoreStore {
 public:
  PooledStore(Connector connect, std::string kind)
      : connect_(std::move(connect)), kind_(std::move(kind)), writerConnection_(connect_()) {
    writer_ = std::thread([this] { WriterLoop(); });
  }

  ~PooledStore() override {
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      stopping_ = true;
    }
    work_.notify_all();
    writer_.join();
  }

  RecordResult Record(const Submission& submission) override {
    PlayerRecord stored;
    WithReader([&](StoreConnection& c) { stored = c.ReadPlayer(submission.playerId, submission.game); });
    if (!NeedsWrite(stored, submission)) return RecordResult::kUnchanged;

    Pending pending;
    pending.submission = &submission;
    std::unique_lock<std::mutex> lock(queueMutex_);
    if (stopping_) throw StoreError("the store is closing");
    queue_.push_back(&pending);
    work_.notify_one();
    pending.committed.wait(lock, [&] { return pending.done; });
    if (pending.error) std::rethrow_exception(pending.error);
    return RecordResult::kStored;
  }

  Boards Top(int game, int gameTypes, int limit) override {
    Boards boards;
    WithReader([&](StoreConnection& c) { boards = c.Top(game, gameTypes, limit); });
    return boards;
  }

  std::string Kind() const override { return kind_; }

  bool SharesRequestCounts() const override { return kind_ == "postgresql"; }

  int64_t CountRequest(const std::string& address, int64_t windowMs, int64_t cap) override {
    int64_t count = 0;
    WithReader([&](StoreConnection& c) {
      count = c.CountRequest(address, windowMs, cap);
      // Once a window, one request of this server clears the counts whose window has ended,
      // so the table holds about the addresses of the last window, however many came before.
      const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch()).count();
      int64_t last = lastSweepMs_.load();
      if (now - last >= windowMs && lastSweepMs_.compare_exchange_strong(last, now)) {
        try {
          c.ForgetEndedWindows(windowMs);
        } catch (const StoreError&) {
          // The request was counted; old rows wait for the next window's clearing.
        }
      }
    });
    return count;
  }

 private:
  struct Pending {
    const Submission* submission = nullptr;
    bool done = false;
    std::exception_ptr error;
    // Wakes only this request's thread: the requests queued for the next commit sleep on.
    std::condition_variable committed;
  };

  // Runs fn on a reading connection: an idle one, or a new one while fewer than kMaxReaders are
  // open. A connection that failed is closed and its place freed, whatever failed; when an idle
  // one turns out to have lost its database link (a server restart, a session ended), fn runs
  // once more on a new connection.
  template <class Fn>
  void WithReader(Fn&& fn) {
    for (int attempt = 0;; ++attempt) {
      std::unique_ptr<StoreConnection> connection;
      {
        std::unique_lock<std::mutex> lock(poolMutex_);
        readerFree_.wait(lock, [&] { return !idle_.empty() || readers_ < kMaxReaders; });
        if (!idle_.empty()) {
          connection = std::move(idle_.back());
          idle_.pop_back();
        } else {
          ++readers_;
        }
      }
      const bool reused = connection != nullptr;
      try {
        if (!connection) connection = connect_();
        fn(*connection);
      } catch (const StoreError&) {
        const bool retry = reused && attempt == 0 && connection->Broken();
        DropReader();
        if (retry) continue;
        throw;
      } catch (...) {
        DropReader();
        throw;
      }
      std::lock_guard<std::mutex> lock(poolMutex_);
      idle_.push_back(std::move(connection));
      readerFree_.notify_one();
      return;
    }
  }

  void DropReader() {
    std::lock_guard<std::mutex> lock(poolMutex_);
    --readers_;
    readerFree_.notify_one();
  }

  // Commits the batch in one transaction. When that fails, each request is tried alone, so one
  // request the database refuses cannot take the others of its batch down with it.
  // A batch whose connection was lost on the way is tried once more on a new link (Begin
  // reconnects): applying a submission twice changes nothing, so a commit that went through
  // unseen does no harm.
  void WriteBatch(const std::vector<Pending*>& batch) {
    std::exception_ptr failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        writerConnection_->Begin();
        for (Pending* p : batch) writerConnection_->Apply(*p->submission);
        writerConnection_->Commit();
        return;
      } catch (const StoreError&) {
        failure = std::current_exception();
        writerConnection_->Rollback();
        if (!writerConnection_->Broken()) break;
      }
    }
    if (writerConnection_->Broken()) {
      // No database to try the requests one by one against: all of them fail alike.
      for (Pending* p : batch) p->error = failure;
      return;
    }
    for (Pending* p : batch) {
      try {
        writerConnection_->Begin();
        writerConnection_->Apply(*p->submission);
        writerConnection_->Commit();
      } catch (const StoreError&) {
        writerConnection_->Rollback();
        p->error = std::current_exception();
      }
    }
  }

  void WriterLoop() {
    for (;;) {
      std::vector<Pending*> batch;
      {
        std::unique_lock<std::mutex> lock(queueMutex_);
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything queued is answered
        while (!queue_.empty() && batch.size() < kMaxBatch) {
          batch.push_back(queue_.front());
          queue_.pop_front();
        }
      }
      WriteBatch(batch);
      // Under the lock: a woken request returns and takes its Pending with it, so it must not
      // wake before the notification is made.
      std::lock_guard<std::mutex> lock(queueMutex_);
      for (Pending* p : batch) {
        p->done = true;
        p->committed.notify_one();
      }
    }
  }

  Connector connect_;
  std::string kind_;
  std::unique_ptr<StoreConnection> writerConnection_;  // touched by the writer thread only

  std::mutex queueMutex_;
  std::condition_variable work_;
  std::deque<Pending*> queue_;
  bool stopping_ = false;
  std::thread writer_;

  std::atomic<int64_t> lastSweepMs_{0};  // steady clock of the last clearing of ended windows

  std::mutex poolMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<StoreConnection>> idle_;
  size_t readers_ = 0;  // open reading connections, idle or in use
};

}  // namespace

int64_t ScoreStore::CountRequest(const std::string& address, int64_t windowMs, int64_t cap) {
  throw StoreError(Kind() + " keeps no shared request counts");
}

namespace {

bool IsPostgresUrl(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

}  // namespace

std::unique_ptr<ScoreStore> ScoreStore::Open(const std::string& database) {
  if (IsPostgresUrl(database)) return std::make_unique<PooledStore>(OpenPostgres(database), "postgresql");
  return std::make_unique<PooledStore>(OpenSqlite(database), "sqlite");
}

}  // namespace scoreserver
