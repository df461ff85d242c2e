// thread.cpp: starting detached worker threads.
#include "net/thread.h"

#include <system_error>
#include <thread>

#include "host/runtime.h"

void ZuThread::Start() {
  if (running.load(std::memory_order_acquire) == 1) return;
  result.store(nullptr);
  running.store(1, std::memory_order_release);
  try {
    // The worker holds the object until it has finished with it.
    std::thread([self = shared_from_this()] {
      self->Run__UNSAFE__();
      self->running.store(2, std::memory_order_release);
    }).detach();
  } catch (const std::system_error&) {
    zuPrint(u"CreateThread failed!");
    zuExit(-1);
  }
}

bool ZuThread::IsRunning() const { return running.load(std::memory_order_acquire) == 1; }

std::shared_ptr<void> ZuThread::Result() const { return result.load(); }

void ZuThread::SetResult(std::shared_ptr<void> r) { result.store(std::move(r)); }

String ZuThread::Strdup(const String& s) { return String(s.data(), s.size()); }
