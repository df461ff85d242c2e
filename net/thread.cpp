// thread.cpp: starting detached worker threads.
#include "net/thread.h"

#include <system_error>
#include <thread>

#include "host/runtime.h"

namespace {
#if defined(__cpp_lib_atomic_shared_ptr)
// The slot is read and replaced as a whole, so a thread calling Result while the worker calls
// SetResult gets either the old or the new object, never a mix of the two.
std::shared_ptr<void> Load(const std::atomic<std::shared_ptr<void>>& slot) { return slot.load(); }
void Store(std::atomic<std::shared_ptr<void>>& slot, std::shared_ptr<void> value) { slot.store(std::move(value)); }
#else
std::shared_ptr<void> Load(const std::shared_ptr<void>& slot) { return std::atomic_load(&slot); }
void Store(std::shared_ptr<void>& slot, std::shared_ptr<void> value) { std::atomic_store(&slot, std::move(value)); }
#endif
}  // namespace

void ZuThread::Start() {
  // A running worker (state 1) makes this a no-op, while a finished (2) or never started (0)
  // thread may be started again on the same object.
  if (running.load(std::memory_order_acquire) == 1) return;
  // The result is cleared before the release store of 1, so a thread that sees IsRunning true by
  // its acquire load also sees the null result, not the last run's.
  Store(result, nullptr);
  running.store(1, std::memory_order_release);
  try {
    // The worker holds the object until it has finished with it.
    std::thread([self = shared_from_this()] {
      self->Run__UNSAFE__();
      // This release store comes after the body, so a thread reading 2 with an acquire load sees
      // everything Run__UNSAFE__ wrote.
      self->running.store(2, std::memory_order_release);
    }).detach();
  } catch (const std::system_error&) {
    zuPrint(u"CreateThread failed!");
    zuExit(-1);
  }
}

bool ZuThread::IsRunning() const { return running.load(std::memory_order_acquire) == 1; }

std::shared_ptr<void> ZuThread::Result() const { return Load(result); }

void ZuThread::SetResult(std::shared_ptr<void> r) { Store(result, std::move(r)); }

String ZuThread::Strdup(const String& s) { return String(s.data(), s.size()); }
