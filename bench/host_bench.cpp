// host_bench.cpp: what the loop's input hand-over adds to every update: with nothing queued
// (the common case, which must stay far below a microsecond), with one tap queued, and with a
// burst that waits across updates. Events go to a delegate that does nothing, so the figures
// are the queue's own cost plus the host's guarded dispatch.
#include <benchmark/benchmark.h>

#include "host/headless_game.h"

namespace {

class NullDelegate : public ZuGameDelegate {};

struct Host {
  ZuHeadlessGame host;
  NullDelegate delegate;
  Host() {
    host.SetDelegate(&delegate);
    host.StartGame();
  }
};

void BM_HandOverNothingQueued(benchmark::State& state) {
  Host h;
  for (auto _ : state) {
    h.host.HandOverEvents();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HandOverNothingQueued);

// A key pressed and let go between two updates: posted, then handed over with its update, and
// the following update (which shows it let go) handed over too.
void BM_HandOverOneTap(benchmark::State& state) {
  Host h;
  for (auto _ : state) {
    h.host.PostKeyEvent(ZuGameEvent::KeyDown, 40);
    h.host.PostKeyEvent(ZuGameEvent::KeyUp, 40);
    h.host.HandOverEvents();
    h.host.HandOverEvents();
  }
  state.SetItemsProcessed(state.iterations() * 2);  // per update
}
BENCHMARK(BM_HandOverOneTap);

// Three taps of one key and a run of pointer moves arriving in one pass, handed over across the
// six updates they take.
void BM_HandOverBurst(benchmark::State& state) {
  Host h;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      h.host.PostKeyEvent(ZuGameEvent::KeyDown, 40);
      h.host.PostKeyEvent(ZuGameEvent::KeyUp, 40);
      for (int m = 0; m < 10; ++m) h.host.PostMouseEvent(ZuGameEvent::MouseMove, -1, m, m);
    }
    for (int u = 0; u < 6; ++u) h.host.HandOverEvents();
    if (h.host.QueuedEvents() != 0) state.SkipWithError("the burst did not fit in six updates");
  }
  state.SetItemsProcessed(state.iterations() * 6);  // per update
}
BENCHMARK(BM_HandOverBurst);

}  // namespace
