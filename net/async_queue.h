// async_queue.h: an operation queue that hands blocking work from the main thread to one worker
// thread and hands the finished operations back to the main thread, in order, without locks.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "net/async_event.h"
#include "net/thread.h"

class Socket;

// One unit of work. Execute__UNSAFE__ runs on the worker and may write only the operation's own
// result fields and the bytes of a buffer the main thread leaves alone meanwhile; Complete runs
// later on the main thread, inside the dispatch.
class AsyncOp {
 public:
  virtual ~AsyncOp() = default;
  // Main thread. socket is the queue's socket (null when it is gone or the queue has none).
  virtual void Complete(const std::shared_ptr<Socket>& socket) = 0;
  // Worker thread. socket identifies the queue's socket; its main-thread state is off limits.
  virtual void Execute__UNSAFE__(Socket* socket) = 0;
};

// A ring of 256 operations with three indices, each written by one thread only:
//   put  next free slot (main thread), publishes queued operations to the worker;
//   exec next operation to execute (worker), publishes finished operations to the main thread;
//   get  next finished operation to complete (main thread).
// Slots get..exec are finished, exec..put wait to run; one slot stays empty, so at most 255
// operations can be queued or awaiting completion. A worker runs only while work waits.
class AsyncQueue : public Thread, public IAsyncEventSource {
 public:
  static constexpr int kSlots = 256;

  // socket may be null (a queue used on its own).
  explicit AsyncQueue(const std::shared_ptr<Socket>& socket);

  // Main thread. Queues op and starts the worker if needed; a 256th waiting operation is the
  // runtime error "AsyncQueue queue overflow!".
  void Enqueue(std::shared_ptr<AsyncOp> op);
  // Main thread. Restarts the worker if work waits, then completes, in queue order, the
  // operations that had finished when the call began. Operations queued from a completion
  // complete in a later call.
  void UpdateAsyncEvents() override;
  // Worker thread: executes until the ring is drained.
  void Run__UNSAFE__() override;

  // Main thread. True when nothing waits to run and no worker is alive.
  bool ExecutionIdle() const;
  // Main thread. ExecutionIdle and no completion is waiting either.
  bool Idle() const;

 private:
  std::weak_ptr<Socket> socket;
  Socket* socketId;  // handed to the worker, never dereferenced there
  std::array<std::shared_ptr<AsyncOp>, kSlots> ops;
  std::atomic<int> put{0};
  std::atomic<int> get{0};
  std::atomic<int> exec{0};
};
