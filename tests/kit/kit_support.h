// kit_support.h: shared fixtures of the kit tests: resetting the kit's globals, a headless
// host with an input device, and a graphics device that records what the replay draws.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "host/headless_game.h"
#include "host/input_device.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/reset.h"
#include "kit/text.h"
#include "render/graphics.h"

namespace kittest {

// Every kit global at its start-up value, with the game number the game sets.
inline void ResetKit() {
  zolt::ResetKit();
  zolt::ZOLT_GameNum = 527;
}

// One drawing operation as the device received it, with the state it was drawn in.
struct DrawOp {
  std::string op;  // "rect", "oval", "line", "poly", "surface", "surface2"
  std::vector<float> args;
  float r, g, b, alpha;
  float ix, iy, jx, jy, tx, ty;  // the device matrix at the time
};

// A graphics device without OpenGL that records what reaches it. LoadSurface hands out a
// blank surface of surfaceW x surfaceH for every path and remembers the paths asked for.
class RecordingGraphics : public gxtkGraphics {
 public:
  std::vector<DrawOp> ops;
  std::vector<String> loadedPaths;
  int surfaceW = 256, surfaceH = 64;
  bool failLoads = false;

  int SetColor(float red, float green, float blue) override {
    r = red;
    g = green;
    b = blue;
    return 0;
  }
  int SetAlpha(float a) override {
    alpha = a;
    return 0;
  }
  int SetMatrix(float nix, float niy, float njx, float njy, float ntx, float nty) override {
    ix = nix;
    iy = niy;
    jx = njx;
    jy = njy;
    tx = ntx;
    ty = nty;
    return 0;
  }
  int DrawRect(float x, float y, float w, float h) override { return Record("rect", {x, y, w, h}); }
  int DrawOval(float x, float y, float w, float h) override { return Record("oval", {x, y, w, h}); }
  int DrawLine(float x1, float y1, float x2, float y2) override {
    return Record("line", {x1, y1, x2, y2});
  }
  int DrawPoly(const float* xy, int count) override {
    return Record("poly", std::vector<float>(xy, xy + count));
  }
  int DrawSurface(gxtkSurface*, float x, float y) override { return Record("surface", {x, y}); }
  int DrawSurface2(gxtkSurface*, float x, float y, int srcx, int srcy, int srcw, int srch) override {
    return Record("surface2", {x, y, float(srcx), float(srcy), float(srcw), float(srch)});
  }
  std::shared_ptr<gxtkSurface> LoadSurface(const String& path) override {
    loadedPaths.push_back(path);
    if (failLoads) return nullptr;
    auto surface = std::make_shared<gxtkSurface>();
    surface->width = surfaceW;
    surface->height = surfaceH;
    surface->depth = 4;
    return surface;
  }

  // Drawing operations only (the clear rectangle included).
  std::vector<DrawOp> Ops(const std::string& op) const {
    std::vector<DrawOp> out;
    for (const DrawOp& d : ops) {
      if (d.op == op) out.push_back(d);
    }
    return out;
  }

 private:
  int Record(const char* op, std::vector<float> args) {
    ops.push_back({op, std::move(args), r, g, b, alpha, ix, iy, jx, jy, tx, ty});
    return 0;
  }
};

// A headless host with the app module, an input device, and a recording graphics device, all
// installed as the framework's globals, and the kit reset. Each test program has one.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKit();
    if (!host) host = new ZuHeadlessGame();  // one host per process; it registers itself
    host->now = 0;
    host->windowRequests.clear();
    app::_game = host;
    SetDeviceSize(800, 600);
    input = std::make_shared<InputDevice>();
    input::SetInputDevice(input);
    gfx = std::make_shared<RecordingGraphics>();
    graphics::SetGraphicsDevice(gfx);
  }
  void TearDown() override {
    if (graphics::renderDevice) graphics::EndRender();
    graphics::SetGraphicsDevice(nullptr);
    input::SetInputDevice(nullptr);
  }

  void SetDeviceSize(int w, int h) {
    host->SetDeviceSize(w, h);
    app::ValidateDeviceWindow(false);
  }

  // One render as the host runs it: BeginRender, RenderWorld(0), EndRender.
  void Render(int fixedWidth = 0) {
    gfx->ops.clear();
    gfx->BeginRender();
    graphics::BeginRender();
    zolt::RenderWorld(fixedWidth);
    graphics::EndRender();
    gfx->EndRender();
  }

  // One update's kit part as the game runs it: reset, UpdateWorld, then (after the caller's
  // drawing) Buffer, then the input device's end of update.
  void BeginUpdate() {
    zolt::Sprtup = 0;
    zolt::ResetDraw();
    zolt::UpdateWorld();
  }
  void EndUpdate() {
    zolt::Buffer();
    input->EndUpdate();
    // The host clears the hits after every update; done here too in case the device is the
    // bare one.
    input->keyHit.fill(0);
    input->keyHitPut = 0;
  }

  // Holds or releases a key as the device records it.
  void Hold(int key, bool down = true) { input->keyDown[key] = down; }
  void Hit(int key) {
    input->keyDown[key] = true;
    input->keyHit[key] += 1;
  }

  static inline ZuHeadlessGame* host = nullptr;
  std::shared_ptr<InputDevice> input;
  std::shared_ptr<RecordingGraphics> gfx;
};

// The record n of the queue.
inline const float* Queued(int n) { return zolt::ZOLT_Draw.data() + n * zolt::kRecordFloats; }
inline const float* Published(int n) { return zolt::ZOLT_Buffer.data() + n * zolt::kRecordFloats; }

}  // namespace kittest
