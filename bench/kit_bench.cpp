// kit_bench.cpp: the cost of the kit's heaviest frame: queuing 5000 draw records (logo tiles,
// text and shapes) and publishing them during the update, and replaying 4999 records at
// render time through a device that draws nothing. Queuing must not allocate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/text.h"
#include "render/graphics.h"

// Counts every allocation of the process, so a benchmark can tell whether its loop allocated.
static std::atomic<long> gAllocations{0};

// GCC pairs the replaced operator new with free() through inlining and warns wrongly.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace zolt;

// A graphics device that accepts every drawing call and draws nothing.
class NullGraphics : public gxtkGraphics {
 public:
  long calls = 0;
  int DrawRect(float, float, float, float) override { return ++calls, 0; }
  int DrawOval(float, float, float, float) override { return ++calls, 0; }
  int DrawLine(float, float, float, float) override { return ++calls, 0; }
  int DrawPoly(const float*, int) override { return ++calls, 0; }
  int DrawSurface(gxtkSurface*, float, float) override { return ++calls, 0; }
  int DrawSurface2(gxtkSurface*, float, float, int, int, int, int) override { return ++calls, 0; }
};

constexpr int kLogoSlot = 10;
constexpr int kFontSlot = 99;
const String kLine = u"Gorbulin - level 12 - time 58 - score 000420";

void SetUpSlots() {
  ZOLT_Font = kFontSlot;
  ZOLT_ImgD[kFontSlot] = 128;
  ZOLT_ImgD[kLogoSlot] = 16;
  jscrw = 800;
  jscrh = 600;
}

// One update's worth of drawing: 1024 logo tiles, lines of text, then shapes up to 5000.
void QueueHeavyFrame() {
  Sprtup = 0;
  ResetDraw();
  for (int i = 0; i < 1024; ++i) {
    SetRot(float(i % 360));
    DrawImg(kLogoSlot, float(i % 32) * 25, float(i / 32) * 19, i);
  }
  ResetDraw();
  SetSize(0.5f, -37171);
  for (int row = 0; Sprtup < 2500; ++row) Text(16, 20.0f + (row % 30) * 20, kLine, 0, 0);
  ResetDraw();
  while (Sprtup < 5000) {
    const float f = float(Sprtup % 800);
    switch (Sprtup % 4) {
      case 0: Rect(f, f * 0.5f, 10, 10, 1, 1); break;
      case 1: Oval(f, 100, 12, 12, 1, 1); break;
      case 2: Line(f, 0, f, 600); break;
      default: Triangle(f, 0, f + 10, 0, f, 10); break;
    }
  }
}

void BM_QueueAndPublish5000(benchmark::State& state) {
  SetUpSlots();
  QueueHeavyFrame();  // warm up
  Buffer();
  long allocations = 0;
  for (auto _ : state) {
    const long before = gAllocations.load();
    QueueHeavyFrame();
    Buffer();
    allocations += gAllocations.load() - before;
    benchmark::DoNotOptimize(ZOLT_Buffer.data());
  }
  if (Bufferup != 5000) state.SkipWithError("the frame did not publish 5000 records");
  if (allocations != 0) state.SkipWithError("queuing records allocated memory");
  state.counters["records"] = Bufferup;
  state.counters["allocs"] = double(allocations);
}
BENCHMARK(BM_QueueAndPublish5000)->Unit(benchmark::kMicrosecond);

void BM_Replay4999(benchmark::State& state) {
  SetUpSlots();
  auto device = std::make_shared<NullGraphics>();
  graphics::SetGraphicsDevice(device);
  // A 256 x 256 picture cut into 64 tiles of 32 x 32 for the logo slot.
  auto surface = std::make_shared<gxtkSurface>();
  surface->width = surface->height = 256;
  auto logo = std::make_shared<Image>();
  logo->Init2(surface, 0, 0, 32, 32, 64, Image::MidHandle, nullptr, 0, 0, 256, 256);
  ZOLT_Img[kLogoSlot] = logo;
  ZOLT_ImgD[kLogoSlot] = 64;
  QueueHeavyFrame();
  Buffer();
  Bufferup = kMaxReplayed;

  graphics::BeginRender();
  ReplayRecords(Bufferup);  // warm up
  long allocations = 0;
  const long callsBefore = device->calls;
  for (auto _ : state) {
    const long before = gAllocations.load();
    ReplayRecords(Bufferup);
    allocations += gAllocations.load() - before;
  }
  graphics::EndRender();
  state.counters["records"] = Bufferup;
  state.counters["device_calls"] =
      benchmark::Counter(double(device->calls - callsBefore), benchmark::Counter::kAvgIterations);
  state.counters["allocs"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
  ZOLT_Img[kLogoSlot] = nullptr;
  graphics::SetGraphicsDevice(nullptr);
}
BENCHMARK(BM_Replay4999)->Unit(benchmark::kMicrosecond);

}  // namespace
