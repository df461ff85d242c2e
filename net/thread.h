// thread.h: the framework's minimal worker thread. Started on the main thread; Run__UNSAFE__
// runs on a detached operating-system thread that is never joined.
#pragma once

#include <atomic>
#include <memory>
#include <version>

#include "host/zu_string.h"

// Owns nothing but its state: a started thread keeps the object alive (it holds a shared
// reference) until Run__UNSAFE__ has returned, so a ZuThread must be owned by a shared_ptr.
class ZuThread : public std::enable_shared_from_this<ZuThread> {
 public:
  virtual ~ZuThread() = default;

  // Main thread. Starts a worker unless one is running. A thread that cannot be made prints
  // "CreateThread failed!" and ends the process with status -1.
  virtual void Start();
  // Any thread: true from Start until Run__UNSAFE__ has returned.
  virtual bool IsRunning() const;
  // Any thread: the object a worker left behind (null at each Start).
  virtual std::shared_ptr<void> Result() const;
  virtual void SetResult(std::shared_ptr<void> result);
  // The worker's body; does nothing in the base class.
  virtual void Run__UNSAFE__() {}

  // A copy of s that shares no storage with it, for a worker to keep and release on its own.
  static String Strdup(const String& s);

 protected:
  // 0 never started, 1 running, 2 finished. Written by the main thread (1) and the worker (2).
  std::atomic<int> running{0};

 private:
#if defined(__cpp_lib_atomic_shared_ptr)
  std::atomic<std::shared_ptr<void>> result;
#else
  // libc++ 14 (the browser build's library, where no worker thread ever runs) has no atomic
  // shared pointer; the atomic free functions on a plain one do the same.
  std::shared_ptr<void> result;
#endif
};

// The translated thread class; adds nothing.
class Thread : public ZuThread {};
