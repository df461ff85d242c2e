// async_event.h: the process-wide list of asynchronous event sources, dispatched once per update
// on the main thread. Completions of worker-thread operations are delivered only from here.
#pragma once

#include <cstddef>
#include <memory>

// Something with completed work to deliver on the main thread (a socket, an operation queue).
class IAsyncEventSource {
 public:
  virtual ~IAsyncEventSource() = default;
  // Main thread, inside asyncevent::UpdateAsyncEvents: delivers what has completed.
  virtual void UpdateAsyncEvents() = 0;
};

namespace asyncevent {

// Main thread. Registers a source; a source already in the list is the runtime error
// "Async event source is already active". The list holds a shared reference.
void AddAsyncEventSource(std::shared_ptr<IAsyncEventSource> source);
// Main thread. Takes a source out of the list; a source may remove itself while it is being
// updated (the pass then goes on with the next one). Unknown sources are ignored.
void RemoveAsyncEventSource(const IAsyncEventSource* source);
// Main thread, once per update. Updates every source in list order, including sources added
// during the pass. A call made while a dispatch runs (from inside a completion) returns at once.
void UpdateAsyncEvents();
// True while UpdateAsyncEvents is running.
bool Dispatching();

// The number of registered sources and whether one is registered (for tests and statistics).
std::size_t SourceCount();
bool IsRegistered(const IAsyncEventSource* source);

}  // namespace asyncevent
