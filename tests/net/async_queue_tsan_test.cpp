// async_queue_tsan_test.cpp: thousands of operations through the lock-free ring and a run of
// HTTP exchanges, built again with ThreadSanitizer so that any unordered access between the
// main thread and the workers is reported.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "net/async_event.h"
#include "net/async_queue.h"
#include "net/net_support.h"

using namespace nettest;

namespace {

// Writes its result on the worker; the completion reads it on the main thread.
class ResultOp : public AsyncOp {
 public:
  ResultOp(int opId, std::vector<int>* completed) : id(opId), log(completed) {}
  void Execute__UNSAFE__(Socket*) override {
    payload.assign(static_cast<size_t>(id % 7 + 1), id);
    result = id * 3 + 1;
  }
  void Complete(const std::shared_ptr<Socket>&) override {
    EXPECT_EQ(result, id * 3 + 1);
    EXPECT_EQ(payload.size(), static_cast<size_t>(id % 7 + 1));
    log->push_back(id);
  }

 private:
  const int id;
  std::vector<int>* log;
  int result = 0;
  std::vector<int> payload;
};

TEST(AsyncQueueTsanTest, ThousandsOfOperationsCompleteOnceEachInOrder) {
  auto queue = std::make_shared<AsyncQueue>(nullptr);
  asyncevent::AddAsyncEventSource(queue);
  std::vector<int> completed;
  std::mt19937 random(1234);
  int queued = 0;
  const int total = 20000;
  while (queued < total) {
    // Bursts of up to 200 while earlier ones may still run or wait for completion; single
    // operations make the worker end and restart over and over.
    const int outstanding = queued - static_cast<int>(completed.size());
    const int burst = std::min<int>({static_cast<int>(random() % 200) + 1, 250 - outstanding, total - queued});
    for (int i = 0; i < burst; ++i) queue->Enqueue(std::make_shared<ResultOp>(queued++, &completed));
    asyncevent::UpdateAsyncEvents();
  }
  ASSERT_TRUE(DispatchUntil([&] { return completed.size() == static_cast<size_t>(total); }));
  for (int i = 0; i < total; ++i) ASSERT_EQ(completed[static_cast<size_t>(i)], i);
  asyncevent::RemoveAsyncEventSource(queue.get());
}

TEST(AsyncQueueTsanTest, HttpExchangesHandTheirBuffersOverCleanly) {
  Listener server;
  for (int i = 0; i < 30; ++i) {
    auto recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url("/x")), recorder);
    request->Send();
    const int peer = server.Accept();
    ASSERT_GE(peer, 0);
    ReadRequest(peer);
    Write(peer, "HTTP/1.0 200 OK\r\n");
    Write(peer, "\r\nbody " + std::to_string(i));
    if (i % 2 == 0) close(peer);  // the other half the client ends by closing itself
    ASSERT_TRUE(DispatchUntil([&] { return recorder->calls == 1 || i % 2 == 1; }));
    if (i % 2 == 1) {
      request->Open(u"GET", FromBytes(server.Url("/y")), recorder);  // abandons the exchange
      close(peer);
    } else {
      EXPECT_EQ(request->ResponseText(), FromBytes("body " + std::to_string(i)));
    }
  }
  // A name looked up on the resolver's helper thread.
  auto recorder = std::make_shared<Recorder>();
  auto request = std::make_shared<HttpRequest>(
      u"GET", FromBytes("http://localhost:" + std::to_string(server.port) + "/"), recorder);
  request->Send();
  const int peer = server.Accept();
  if (peer >= 0) close(peer);
  ASSERT_TRUE(DispatchUntil([&] { return recorder->calls == 1; }));
}

}  // namespace
