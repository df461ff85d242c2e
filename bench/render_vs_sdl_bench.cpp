// render_vs_sdl_bench.cpp: the same scenes drawn through the project's graphics module and
// through SDL2's renderer (its "opengl" driver, batching on), side by side in one run, to see
// where the project's renderer stands. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/render_vs_sdl_bench
//
// Both sides draw into a 640 x 480 window made with the game's own hints (8-bit red, green and
// blue, no alpha, depth or stencil buffer, no multisampling, double-buffered): a depth or
// stencil buffer alone changes which paths the driver takes. Every iteration draws one frame on
// each side, the two alternating, each finished with glFinish and timed on the wall clock and
// on the process's CPU clock (the driver's own threads included). The counters give the mean
// frame times and the ratio project / SDL2 (below 1: the project is faster).
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "host/glfw_game.h"
#include "host/headless_game.h"
#include "render/graphics.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// --- The pictures: the same pixels on both sides ---

// A 256 x 256 atlas: 32 x 32 cells of soft discs (alpha falling to the edge) in varied
// colours; the 8 x 8 scene cuts the same texture into smaller cells.
std::vector<uint32_t> AtlasPixels() {
  std::vector<uint32_t> px(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float dx = static_cast<float>(x % 32) - 15.5f, dy = static_cast<float>(y % 32) - 15.5f;
      const float d = std::sqrt(dx * dx + dy * dy) / 16.0f;
      const uint32_t a = d >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - d * d));
      const uint32_t cell = static_cast<uint32_t>((y / 32) * 8 + x / 32);
      const uint32_t rgb = (cell * 2654435761u >> 8) & 0xFFFFFF;
      px[static_cast<size_t>(y) * 256 + x] = a << 24 | rgb;
    }
  }
  return px;
}

// A 64 x 64 sheet of sixteen 16 x 16 frames and an 8 x 8 picture, opaque, as in the render
// benchmark's heavy frame.
std::vector<uint32_t> OpaquePixels(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h));
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  return px;
}

// --- The scenes ---

enum class Kind { Heavy, Sprites32, Sprites8, RotatedScaled };

struct SceneKind {
  Kind kind;
  int count;
};

// Sprite positions, frames, angles and scales: one fixed pseudo-random sequence for both sides.
struct Placement {
  float x, y, angle, scale;
  int frame;
};
std::vector<Placement> Placements(int count) {
  std::vector<Placement> out;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < count; ++i) {
    Placement p;
    p.x = static_cast<float>(next() % (kWidth - 32));
    p.y = static_cast<float>(next() % (kHeight - 32));
    p.angle = static_cast<float>(next() % 360);
    p.scale = 0.5f + static_cast<float>(next() % 100) / 66.0f;  // 0.5 .. 2
    p.frame = static_cast<int>(next() % 64);
    out.push_back(p);
  }
  return out;
}

// The heavy frame: 5000 quads from the sheet, every 50th followed by the other texture and
// every 25th by an untextured rectangle, with colour and alpha changes.
enum class Heavy { Rect, Sheet, Other };
const std::vector<Heavy>& HeavyOrder() {
  static const std::vector<Heavy> order = [] {
    std::vector<Heavy> o;
    for (int i = 0; i < 5000; ++i) {
      o.push_back(Heavy::Sheet);
      if (i % 50 == 49) o.push_back(Heavy::Other);
      if (i % 25 == 12) o.push_back(Heavy::Rect);
    }
    return o;
  }();
  return order;
}

// --- The project's side ---

struct ProjectSide {
  ZuHeadlessGame host;
  GLFWwindow* window = nullptr;
  std::shared_ptr<Image> atlas32, atlas8, sheet, other;

  bool Open() {
    if (!glfwInit()) return false;
    // The game window's hints (see the GLFW host).
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(kWidth, kHeight, "project", nullptr, nullptr);
    if (!window) return false;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    host.SetDeviceSize(kWidth, kHeight);
    glfwGraphicsSeq += 1;
    graphics::SetGraphicsDevice(std::make_shared<gxtkGraphics>());
    const std::vector<uint32_t> atlas = AtlasPixels();
    auto atlasSurface = Surface(atlas, 256, 256);
    atlas32 = Frames(atlasSurface, 32, 64, 256);
    atlas8 = Frames(atlasSurface, 8, 1024, 256);
    sheet = Frames(Surface(OpaquePixels(64, 64), 64, 64), 16, 16, 64);
    other = Frames(Surface(OpaquePixels(8, 8), 8, 8), 8, 1, 8);
    return true;
  }
  static std::shared_ptr<gxtkSurface> Surface(const std::vector<uint32_t>& px, int w, int h) {
    auto surface = graphics::device->CreateSurface(w, h);
    graphics::device->WritePixels2(surface.get(), px.data(), 0, 0, w, h, 0, w);
    return surface;
  }
  static std::shared_ptr<Image> Frames(std::shared_ptr<gxtkSurface> surface, int size, int count,
                                       int side) {
    auto image = std::make_shared<Image>();
    image->Init2(surface, 0, 0, size, size, count, Image::MidHandle, nullptr, 0, 0, side, side);
    return image;
  }

  void Activate() { glfwMakeContextCurrent(window); }

  void Draw(const SceneKind& scene, const std::vector<Placement>& at) {
    gxtkGraphics& dev = *graphics::device;
    dev.BeginRender();
    graphics::BeginRender();
    graphics::Cls(0, 0, 0);
    switch (scene.kind) {
      case Kind::Heavy: {
        int n = 0;
        for (Heavy h : HeavyOrder()) {
          const float x = static_cast<float>(n * 37 % 600), y = static_cast<float>(n * 11 % 440);
          if (h == Heavy::Sheet) {
            graphics::SetColor(255, static_cast<float>(n & 255), 255);
            graphics::DrawImage(*sheet, x, y, n & 15);
          } else if (h == Heavy::Other) {
            graphics::SetAlpha(0.5f + static_cast<float>(n & 1) * 0.5f);
            graphics::DrawImage(*other, x, y, 0);
          } else {
            graphics::DrawRect(x, y, 12, 6);
          }
          ++n;
        }
        graphics::SetColor(255, 255, 255);
        graphics::SetAlpha(1);
        break;
      }
      case Kind::Sprites32:
        for (int i = 0; i < scene.count; ++i) graphics::DrawImage(*atlas32, at[i].x, at[i].y, at[i].frame);
        break;
      case Kind::Sprites8:
        for (int i = 0; i < scene.count; ++i) {
          graphics::DrawImage(*atlas8, at[i].x, at[i].y, at[i].frame * 16 + i % 16);
        }
        break;
      case Kind::RotatedScaled:
        for (int i = 0; i < scene.count; ++i) {
          graphics::DrawImage2(*atlas32, at[i].x, at[i].y, at[i].angle, at[i].scale, at[i].scale,
                               at[i].frame);
        }
        break;
    }
    graphics::EndRender();
    dev.EndRender();
    glFinish();
  }
};

// --- SDL2's side ---

struct SdlSide {
  SDL_Window* window = nullptr;
  SDL_GLContext glContext = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture *atlas = nullptr, *sheet = nullptr, *other = nullptr;

  bool Open() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("SDL2", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                              kHeight, SDL_WINDOW_OPENGL);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strcmp(info.name, "opengl") != 0) return false;
    glContext = SDL_GL_GetCurrentContext();
    atlas = Texture(AtlasPixels(), 256, 256);
    sheet = Texture(OpaquePixels(64, 64), 64, 64);
    other = Texture(OpaquePixels(8, 8), 8, 8);
    return atlas && sheet && other;
  }
  SDL_Texture* Texture(const std::vector<uint32_t>& px, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Bilinear filtering, as the project's textures have.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
  }

  // GLFW changed the current context behind SDL's back, and SDL believes its own is still
  // current: releasing it first makes SDL really switch back.
  void Activate() {
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_MakeCurrent(window, glContext);
  }

  void Draw(const SceneKind& scene, const std::vector<Placement>& at) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    switch (scene.kind) {
      case Kind::Heavy: {
        int n = 0;
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        for (Heavy h : HeavyOrder()) {
          const float x = static_cast<float>(n * 37 % 600), y = static_cast<float>(n * 11 % 440);
          if (h == Heavy::Sheet) {
            SDL_SetTextureColorMod(sheet, 255, static_cast<Uint8>(n & 255), 255);
            const SDL_Rect src{(n & 15) % 4 * 16, (n & 15) / 4 * 16, 16, 16};
            const SDL_FRect dst{x - 8, y - 8, 16, 16};
            SDL_RenderCopyF(renderer, sheet, &src, &dst);
          } else if (h == Heavy::Other) {
            SDL_SetTextureAlphaMod(other, (n & 1) ? 255 : 128);
            const SDL_FRect dst{x - 4, y - 4, 8, 8};
            SDL_RenderCopyF(renderer, other, nullptr, &dst);
          } else {
            const SDL_FRect r{x, y, 12, 6};
            SDL_RenderFillRectF(renderer, &r);
          }
          ++n;
        }
        break;
      }
      case Kind::Sprites32:
        for (int i = 0; i < scene.count; ++i) {
          const SDL_Rect src{at[i].frame % 8 * 32, at[i].frame / 8 * 32, 32, 32};
          const SDL_FRect dst{at[i].x - 16, at[i].y - 16, 32, 32};
          SDL_RenderCopyF(renderer, atlas, &src, &dst);
        }
        break;
      case Kind::Sprites8:
        for (int i = 0; i < scene.count; ++i) {
          const int frame = at[i].frame * 16 + i % 16;
          const SDL_Rect src{frame % 32 * 8, frame / 32 * 8, 8, 8};
          const SDL_FRect dst{at[i].x - 4, at[i].y - 4, 8, 8};
          SDL_RenderCopyF(renderer, atlas, &src, &dst);
        }
        break;
      case Kind::RotatedScaled:
        for (int i = 0; i < scene.count; ++i) {
          const SDL_Rect src{at[i].frame % 8 * 32, at[i].frame / 8 * 32, 32, 32};
          const float size = 32 * at[i].scale;
          const SDL_FRect dst{at[i].x - size / 2, at[i].y - size / 2, size, size};
          // SDL turns clockwise on screen, the graphics module counter-clockwise.
          SDL_RenderCopyExF(renderer, atlas, &src, &dst, -at[i].angle, nullptr, SDL_FLIP_NONE);
        }
        break;
    }
    SDL_RenderFlush(renderer);
    glFinish();
  }
};

struct Sides {
  ProjectSide project;
  SdlSide sdl;
  bool ok = false;
  Sides() { ok = project.Open() && sdl.Open(); }
};

Sides& GetSides() {
  static Sides sides;
  return sides;
}

// Pixels of the frame just drawn (in the current context) that are not black, and the mean
// brightness of the whole frame (0-255).
struct LitPixels {
  double count = 0, brightness = 0;
};
LitPixels CountLit() {
  std::vector<unsigned char> px(static_cast<size_t>(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  LitPixels lit;
  for (size_t i = 0; i < px.size(); i += 4) {
    const int sum = px[i] + px[i + 1] + px[i + 2];
    if (sum > 0) lit.count += 1;
    lit.brightness += sum / 3.0;
  }
  lit.brightness /= static_cast<double>(kWidth) * kHeight;
  return lit;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FrameTime {
  double wall = 0, cpu = 0;
};

// Switches to the side's context first, outside the time taken.
template <class Side>
void TimeFrame(FrameTime& total, Side& side, const SceneKind& scene, const std::vector<Placement>& at) {
  side.Activate();
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = ProcessCpuSeconds();
  side.Draw(scene, at);
  total.cpu += ProcessCpuSeconds() - cpu0;
  total.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
}

void BM_Scene(benchmark::State& state, SceneKind scene) {
  Sides& sides = GetSides();
  if (!sides.ok) {
    state.SkipWithError("no display or no SDL2 opengl renderer: run under xvfb-run -a");
    return;
  }
  const std::vector<Placement> at = Placements(scene.count);
  // One frame each to warm the drivers (first uploads, shader variants); both must have
  // drawn much the same picture, or the comparison means nothing.
  sides.project.Activate();
  sides.project.Draw(scene, at);
  const LitPixels projectLit = CountLit();
  sides.sdl.Activate();
  sides.sdl.Draw(scene, at);
  const LitPixels sdlLit = CountLit();
  state.counters["project_lit_pixels"] = projectLit.count;
  state.counters["sdl_lit_pixels"] = sdlLit.count;
  state.counters["project_brightness"] = projectLit.brightness;
  state.counters["sdl_brightness"] = sdlLit.brightness;
  FrameTime project, sdl;
  int64_t frames = 0;
  for (auto _ : state) {
    // The order alternates too, so neither side always follows the other.
    if (frames % 2 == 0) {
      TimeFrame(project, sides.project, scene, at);
      TimeFrame(sdl, sides.sdl, scene, at);
    } else {
      TimeFrame(sdl, sides.sdl, scene, at);
      TimeFrame(project, sides.project, scene, at);
    }
    ++frames;
  }
  if (frames == 0) return;
  // The buffers each window really got: the comparison is fair only when both have none.
  int bits = 0;
  sides.project.Activate();
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  state.counters["project_depth_stencil_bits"] = bits;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  state.counters["project_depth_stencil_bits"] += bits;
  sides.sdl.Activate();
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  state.counters["sdl_depth_stencil_bits"] = bits;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  state.counters["sdl_depth_stencil_bits"] += bits;
  const double n = static_cast<double>(frames);
  state.counters["project_wall_us"] = project.wall / n * 1e6;
  state.counters["sdl_wall_us"] = sdl.wall / n * 1e6;
  state.counters["project_cpu_us"] = project.cpu / n * 1e6;
  state.counters["sdl_cpu_us"] = sdl.cpu / n * 1e6;
  state.counters["ratio_wall"] = project.wall / sdl.wall;
  state.counters["ratio_cpu"] = project.cpu / sdl.cpu;
}

BENCHMARK_CAPTURE(BM_Scene, heavy_frame, SceneKind{Kind::Heavy, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scene, sprites32_500, SceneKind{Kind::Sprites32, 500})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scene, sprites32_2000, SceneKind{Kind::Sprites32, 2000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scene, sprites32_8000, SceneKind{Kind::Sprites32, 8000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scene, sprites8_8000, SceneKind{Kind::Sprites8, 8000})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scene, rotated_scaled32_2000, SceneKind{Kind::RotatedScaled, 2000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
