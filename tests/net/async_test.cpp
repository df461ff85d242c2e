// async_test.cpp: the operation ring and the event-source dispatch: completions only inside the
// dispatch and in queue order, the ring's capacity, re-entrancy and registration.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "net/async_event.h"
#include "net/async_queue.h"

namespace {

// An operation that waits on its worker until its gate opens, and logs its completion.
class GatedOp : public AsyncOp {
 public:
  GatedOp(int opId, std::vector<int>* opLog, std::shared_ptr<std::atomic<bool>> opGate = nullptr)
      : id(opId), log(opLog), gate(std::move(opGate)) {}

  void Execute__UNSAFE__(Socket*) override {
    while (gate && !gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker = std::this_thread::get_id();
    executed.store(true);
  }
  void Complete(const std::shared_ptr<Socket>&) override {
    EXPECT_TRUE(executed.load());
    EXPECT_NE(worker, std::this_thread::get_id());  // executed elsewhere, completed here
    log->push_back(id);
    if (then) then();
  }

  const int id;
  std::vector<int>* log;
  std::shared_ptr<std::atomic<bool>> gate;
  std::atomic<bool> executed{false};
  std::thread::id worker;
  std::function<void()> then;  // runs inside the completion
};

// Waits (without dispatching) until every op has run on its worker.
void WaitExecuted(const std::vector<std::shared_ptr<GatedOp>>& ops) {
  for (const auto& op : ops) {
    while (!op->executed.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A queue registered as an event source for the length of a test.
struct Registered {
  std::shared_ptr<AsyncQueue> queue = std::make_shared<AsyncQueue>(nullptr);
  Registered() { asyncevent::AddAsyncEventSource(queue); }
  ~Registered() { asyncevent::RemoveAsyncEventSource(queue.get()); }
};

TEST(AsyncQueueTest, CompletionsArriveInOrderOnlyInsideTheDispatch) {
  Registered r;
  std::vector<int> log;
  std::vector<std::shared_ptr<GatedOp>> ops;
  for (int i = 0; i < 5; ++i) {
    ops.push_back(std::make_shared<GatedOp>(i, &log));
    r.queue->Enqueue(ops.back());
  }
  WaitExecuted(ops);
  EXPECT_TRUE(log.empty());  // neither Enqueue nor the worker completes anything
  asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4}));
  asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(log.size(), 5u);  // each exactly once
  EXPECT_TRUE(r.queue->Idle());
}

TEST(AsyncQueueTest, AnOperationQueuedByACompletionCompletesInALaterDispatch) {
  Registered r;
  std::vector<int> log;
  auto first = std::make_shared<GatedOp>(1, &log);
  auto second = std::make_shared<GatedOp>(2, &log);
  first->then = [&] {
    r.queue->Enqueue(second);
    // Even once the worker has run it, it waits for the next dispatch.
    WaitExecuted({second});
  };
  r.queue->Enqueue(first);
  WaitExecuted({first});
  asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(log, std::vector<int>{1});
  asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(AsyncQueueTest, ADispatchStartedInsideACompletionReturnsAtOnce) {
  Registered r;
  std::vector<int> log;
  auto first = std::make_shared<GatedOp>(1, &log);
  auto second = std::make_shared<GatedOp>(2, &log);
  first->then = [] {
    EXPECT_TRUE(asyncevent::Dispatching());
    asyncevent::UpdateAsyncEvents();  // must not deliver the second completion from in here
  };
  second->then = [&] { EXPECT_EQ(log, (std::vector<int>{1, 2})); };
  r.queue->Enqueue(first);
  r.queue->Enqueue(second);
  WaitExecuted({first, second});
  EXPECT_FALSE(asyncevent::Dispatching());
  asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_FALSE(asyncevent::Dispatching());
}

TEST(AsyncQueueTest, AWorkerThatWentIdleStartsAgainForTheNextOperation) {
  Registered r;
  std::vector<int> log;
  for (int id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    auto op = std::make_shared<GatedOp>(id, &log);
    r.queue->Enqueue(op);
    // Bounded: a worker that is not started again would leave the operation waiting for good.
    for (int i = 0; i < 10000 && !op->executed.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->executed.load());
    // The worker drains the ring and ends; the next Enqueue must start a new one.
    while (r.queue->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(r.queue->ExecutionIdle());
    asyncevent::UpdateAsyncEvents();
    EXPECT_EQ(log.size(), static_cast<size_t>(id));
  }
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(r.queue->Idle());
}

TEST(AsyncQueueDeathTest, HoldsTwoHundredFiftyFiveOperationsAndTheNextOverflows) {
  Registered r;
  std::vector<int> log;
  auto gate = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::shared_ptr<GatedOp>> ops;
  for (int i = 0; i < 255; ++i) {  // the worker is blocked in the first one
    ops.push_back(std::make_shared<GatedOp>(i, &log, gate));
    r.queue->Enqueue(ops.back());
  }
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        r.queue->Enqueue(std::make_shared<GatedOp>(255, &log));
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : AsyncQueue queue overflow!\n");

  gate->store(true);
  WaitExecuted(ops);
  asyncevent::UpdateAsyncEvents();
  ASSERT_EQ(log.size(), 255u);
  EXPECT_EQ(log.front(), 0);
  EXPECT_EQ(log.back(), 254);
  // Finished operations that were not yet completed still count against the ring.
  for (int i = 0; i < 255; ++i) r.queue->Enqueue(std::make_shared<GatedOp>(i, &log));
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        r.queue->Enqueue(std::make_shared<GatedOp>(255, &log));
      },
      ::testing::ExitedWithCode(255), "AsyncQueue queue overflow!");
  while (!r.queue->ExecutionIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(log.size(), 510u);
}

// A source that logs its updates and can act during them.
class LoggingSource : public IAsyncEventSource {
 public:
  LoggingSource(int sourceId, std::vector<int>* sourceLog) : id(sourceId), log(sourceLog) {}
  void UpdateAsyncEvents() override {
    log->push_back(id);
    if (then) then();
  }
  const int id;
  std::vector<int>* log;
  std::function<void()> then;
};

TEST(AsyncEventTest, SourcesAddedOrRemovedDuringAPassAreHandled) {
  std::vector<int> log;
  auto a = std::make_shared<LoggingSource>(1, &log);
  auto b = std::make_shared<LoggingSource>(2, &log);
  auto c = std::make_shared<LoggingSource>(3, &log);
  const size_t before = asyncevent::SourceCount();
  asyncevent::AddAsyncEventSource(a);
  asyncevent::AddAsyncEventSource(b);
  a->then = [&] {
    asyncevent::RemoveAsyncEventSource(a.get());  // removes itself: b is still reached
    asyncevent::AddAsyncEventSource(c);           // added during the pass: reached in it
  };
  asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(asyncevent::IsRegistered(a.get()));
  EXPECT_EQ(asyncevent::SourceCount(), before + 2);

  // An earlier source leaving while a later one is updated does not skip the next.
  log.clear();
  auto d = std::make_shared<LoggingSource>(4, &log);
  asyncevent::AddAsyncEventSource(d);
  c->then = [&] { asyncevent::RemoveAsyncEventSource(b.get()); };
  asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(log, (std::vector<int>{2, 3, 4}));
  asyncevent::RemoveAsyncEventSource(c.get());
  asyncevent::RemoveAsyncEventSource(d.get());
  EXPECT_EQ(asyncevent::SourceCount(), before);
}

TEST(AsyncEventDeathTest, ASourceRegisteredTwiceIsARuntimeError) {
  std::vector<int> log;
  auto a = std::make_shared<LoggingSource>(1, &log);
  asyncevent::AddAsyncEventSource(a);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        asyncevent::AddAsyncEventSource(a);
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : Async event source is already active\n");
  asyncevent::RemoveAsyncEventSource(a.get());
}

}  // namespace
