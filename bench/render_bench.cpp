// render_bench.cpp: cost of a heavy frame through the graphics module and the batched renderer.
// Needs a display; it opens its own window:  xvfb-run -a build/bench/render_bench
//
// The frame: 5000 textured quads cut from one sprite sheet, interleaved with 100 quads from a
// second texture (each one a texture change away from the sheet and back) and 200 untextured
// rectangles, with colour and alpha changes that must not split batches.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "host/glfw_game.h"
#include "host/headless_game.h"
#include "render/graphics.h"

// --- Allocation counter: every global operator new while counting is on ---

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// These deletes pair with the malloc in operator new above; GCC cannot see that pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr int kSheetQuads = 5000;
constexpr int kOtherQuads = 100;
constexpr int kRects = 200;

// One window, context and device for the whole run.
struct Scene {
  ZuHeadlessGame host;
  GLFWwindow* window = nullptr;
  std::shared_ptr<Image> sheet;  // 64 x 64, sixteen 16 x 16 frames
  std::shared_ptr<Image> other;  // 8 x 8, one frame
  bool ok = false;

  Scene() {
    if (!glfwInit()) return;
    // The game window's hints (see the GLFW host): without them GLFW asks for depth and
    // stencil buffers, which keep Mesa off its fast path and overstate the frame time.
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(640, 480, "render bench", nullptr, nullptr);
    if (!window) return;
    glfwMakeContextCurrent(window);
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    host.SetDeviceSize(w, h);
    glfwGraphicsSeq += 1;
    graphics::SetGraphicsDevice(std::make_shared<gxtkGraphics>());
    sheet = MakeImage(64, 64, 16, 16, 16);
    other = MakeImage(8, 8, 8, 8, 1);
    ok = true;
  }
  static std::shared_ptr<Image> MakeImage(int w, int h, int fw, int fh, int frames) {
    auto surface = graphics::device->CreateSurface(w, h);
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    graphics::device->WritePixels2(surface.get(), px.data(), 0, 0, w, h, 0, w);
    auto image = std::make_shared<Image>();
    image->Init2(surface, 0, 0, fw, fh, frames, 0, nullptr, 0, 0, w, h);
    return image;
  }
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

// The batch a primitive joins: 0 untextured quad, 1 sheet, 2 other texture.
enum class Batch { Rect, Sheet, Other };

// The frame's primitive order, shared by the submit loop and the expected draw-call count.
const std::vector<Batch>& FrameOrder() {
  static const std::vector<Batch> order = [] {
    std::vector<Batch> o;
    const int otherEvery = kSheetQuads / kOtherQuads;  // 50
    const int rectEvery = kSheetQuads / kRects;        // 25
    for (int i = 0; i < kSheetQuads; ++i) {
      o.push_back(Batch::Sheet);
      if (i % otherEvery == otherEvery - 1) o.push_back(Batch::Other);
      if (i % rectEvery == rectEvery / 2) o.push_back(Batch::Rect);
    }
    return o;
  }();
  return order;
}

// Draw calls the frame should cost: one per run of one kind and texture, and one per 256
// quads within a run.
int ExpectedDrawCalls() {
  int calls = 0, run = 0;
  Batch last = Batch::Rect;
  for (Batch b : FrameOrder()) {
    if (run > 0 && b == last && run < 256) {
      ++run;
    } else {
      ++calls;
      run = 1;
      last = b;
    }
  }
  return calls;
}

void SubmitFrame(const Scene& s) {
  int n = 0;
  for (Batch b : FrameOrder()) {
    const float x = static_cast<float>(n * 37 % 600), y = static_cast<float>(n * 11 % 440);
    switch (b) {
      case Batch::Sheet:
        graphics::SetColor(255, static_cast<float>(n & 255), 255);
        graphics::DrawImage(*s.sheet, x, y, n & 15);
        break;
      case Batch::Other:
        graphics::SetAlpha(0.5f + static_cast<float>(n & 1) * 0.5f);
        graphics::DrawImage(*s.other, x, y, 0);
        break;
      case Batch::Rect:
        graphics::DrawRect(x, y, 12, 6);
        break;
    }
    ++n;
  }
}

void BM_HeavyFrame(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  gxtkGraphics& dev = *graphics::device;
  const int expected = ExpectedDrawCalls();
  long allocations = 0;
  int drawCalls = 0;
  // One frame to warm the driver (shader variants, first uploads) before anything is counted.
  dev.BeginRender();
  graphics::BeginRender();
  SubmitFrame(s);
  graphics::EndRender();
  dev.EndRender();
  glFinish();
  for (auto _ : state) {
    dev.BeginRender();
    graphics::BeginRender();
    graphics::Cls(0, 0, 0);
    gAllocations = 0;
    gCounting = true;
    SubmitFrame(s);
    gCounting = false;
    allocations += gAllocations;
    graphics::EndRender();
    dev.EndRender();
    glFinish();
    drawCalls = dev.FrameStats().drawCalls;
    if (drawCalls != expected) {
      state.SkipWithError("draw calls differ from the kind/texture runs of the frame");
      break;
    }
  }
  if (allocations > 0) state.SkipWithError("the submit path allocated");
  state.counters["draw_calls_per_frame"] = drawCalls;
  state.counters["expected_draw_calls"] = expected;
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["primitives_per_frame"] = static_cast<double>(FrameOrder().size());
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the OpenGL calls left out: the cost of the graphics module, the batching
// and the vertex writing alone, apart from the driver.
class NullGlGraphics : public gxtkGraphics {
 protected:
  void GlBeginFrame() override {}
  void GlDrawBatch(int, int, gxtkSurface*) override {}
  void GlClear(float, float, float) override {}
  void GlBlend(int) override {}
  void GlScissor(bool, int, int, int, int) override {}
};

void BM_SubmitOnly(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  const std::shared_ptr<gxtkGraphics> real = graphics::device;
  auto dev = std::make_shared<NullGlGraphics>();
  graphics::SetGraphicsDevice(dev);
  const int expected = ExpectedDrawCalls();
  for (auto _ : state) {
    dev->BeginRender();
    graphics::BeginRender();
    SubmitFrame(s);
    graphics::EndRender();
    dev->EndRender();
    benchmark::DoNotOptimize(dev->vertices[0]);
    if (dev->FrameStats().drawCalls != expected) {
      state.SkipWithError("draw calls differ from the kind/texture runs of the frame");
      break;
    }
  }
  graphics::SetGraphicsDevice(real);
  state.counters["draw_calls_per_frame"] = dev->FrameStats().drawCalls;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(FrameOrder().size()));
}
BENCHMARK(BM_SubmitOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
