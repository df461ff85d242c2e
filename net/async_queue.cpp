// async_queue.cpp: the single-producer, single-consumer operation ring.
#include "net/async_queue.h"

#include "host/runtime.h"

// Ordering: an operation's fields (and its results) are written before the index that
// publishes it is stored with release; the other thread loads that index with acquire before
// it reads the operation. Each thread reads its own index relaxed.

AsyncQueue::AsyncQueue(const std::shared_ptr<Socket>& s) : socket(s), socketId(s.get()) {}

void AsyncQueue::Enqueue(std::shared_ptr<AsyncOp> op) {
  const int p = put.load(std::memory_order_relaxed);
  const int next = (p + 1) % kSlots;
  // Checked before the slot is published, so the worker never sees a ring that wrapped.
  if (next == get.load(std::memory_order_relaxed)) zuError(u"AsyncQueue queue overflow!");
  ops[p] = std::move(op);
  put.store(next, std::memory_order_release);
  Start();
}

void AsyncQueue::Run__UNSAFE__() {
  int e = exec.load(std::memory_order_relaxed);
  while (e != put.load(std::memory_order_acquire)) {
    ops[e]->Execute__UNSAFE__(socketId);
    e = (e + 1) % kSlots;
    exec.store(e, std::memory_order_release);
  }
}

void AsyncQueue::UpdateAsyncEvents() {
  // A worker that saw an empty ring just before the last Enqueue has ended (or is ending)
  // without running it; Enqueue found it still running and did not start another.
  if (exec.load(std::memory_order_acquire) != put.load(std::memory_order_relaxed)) Start();

  // Only what had finished when the dispatch began is completed now: an operation queued by a
  // completion completes in a later dispatch even when its worker is quick, so a fast peer can
  // never keep one dispatch (and the game's update) going.
  const int finished = exec.load(std::memory_order_acquire);
  int g = get.load(std::memory_order_relaxed);
  if (g == finished) return;  // the common case, every update: nothing to deliver
  std::shared_ptr<Socket> owner = socket.lock();
  while (g != finished) {
    // The slot lets go of the operation once it is taken: a completed operation (and the
    // callback and buffer it holds) lives no longer than its completion needs.
    std::shared_ptr<AsyncOp> op = std::move(ops[g]);
    g = (g + 1) % kSlots;
    get.store(g, std::memory_order_release);
    op->Complete(owner);
  }
}

bool AsyncQueue::ExecutionIdle() const {
  return exec.load(std::memory_order_acquire) == put.load(std::memory_order_relaxed) &&
         !IsRunning();
}

bool AsyncQueue::Idle() const {
  return ExecutionIdle() && get.load(std::memory_order_relaxed) == exec.load(std::memory_order_acquire);
}
