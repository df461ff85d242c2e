// async_event.cpp: the list of asynchronous event sources and its dispatch.
#include "net/async_event.h"

#include <algorithm>
#include <vector>

#include "host/runtime.h"

namespace asyncevent {
namespace {

std::vector<std::shared_ptr<IAsyncEventSource>> _sources;
// The source being updated; cleared when that source removes itself, so the pass does not
// step over the source that moved into its place.
const IAsyncEventSource* _current = nullptr;
std::size_t _index = 0;       // position of the pass in _sources
bool _dispatching = false;    // the re-entrancy guard (independent of _current)

auto Find(const IAsyncEventSource* source) {
  return std::find_if(_sources.begin(), _sources.end(),
                      [source](const auto& s) { return s.get() == source; });
}

}  // namespace

void AddAsyncEventSource(std::shared_ptr<IAsyncEventSource> source) {
  if (Find(source.get()) != _sources.end()) zuError(u"Async event source is already active");
  _sources.push_back(std::move(source));
}

void RemoveAsyncEventSource(const IAsyncEventSource* source) {
  auto it = Find(source);
  if (it == _sources.end()) return;
  const auto at = static_cast<std::size_t>(it - _sources.begin());
  _sources.erase(it);
  if (!_dispatching) return;
  if (source == _current) {
    _current = nullptr;
  } else if (at < _index) {
    --_index;  // an earlier source left: the current one moved down by one
  }
}

void UpdateAsyncEvents() {
  if (_dispatching) return;
  _dispatching = true;
  _index = 0;
  while (_index < _sources.size()) {
    // Held for the call: a source that removes itself must outlive its own update.
    std::shared_ptr<IAsyncEventSource> source = _sources[_index];
    _current = source.get();
    source->UpdateAsyncEvents();
    if (_current != nullptr) ++_index;
  }
  _current = nullptr;
  _dispatching = false;
}

bool Dispatching() { return _dispatching; }

std::size_t SourceCount() { return _sources.size(); }

bool IsRegistered(const IAsyncEventSource* source) { return Find(source) != _sources.end(); }

}  // namespace asyncevent
