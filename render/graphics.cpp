// graphics.cpp: the graphics module: context state, matrix stack, images and the drawing
// functions that forward to the graphics device.
#include "render/graphics.h"

#include <algorithm>
#include <cmath>

#include "host/files.h"
#include "host/runtime.h"
#include "host/zu_game.h"

// --- Images ---

Image* Image::Init(std::shared_ptr<gxtkSurface> surf, int frameCount, int flagBits) {
  if (surface) zuError(S("Image already initialized"));
  // A frame count below 1 would divide by zero; such an image has one frame.
  if (frameCount < 1) frameCount = 1;
  surface = std::move(surf);
  width = surface ? surface->Width() / frameCount : 0;
  height = surface ? surface->Height() : 0;
  frames.assign(static_cast<size_t>(frameCount), Frame{});
  for (int i = 0; i < frameCount; ++i) frames[static_cast<size_t>(i)].x = i * width;
  ApplyFlags(flagBits);
  return this;
}

Image* Image::Init2(std::shared_ptr<gxtkSurface> surf, int x, int y, int frameWidth,
                    int frameHeight, int frameCount, int flagBits, std::shared_ptr<Image> src,
                    int srcx, int srcy, int srcw, int srch) {
  if (surface) zuError(S("Image already initialized"));
  surface = std::move(surf);
  source = std::move(src);
  width = frameWidth;
  height = frameHeight;
  frames.clear();
  if (frameCount > 0) frames.reserve(static_cast<size_t>(frameCount));
  // Frames are cut in reading order from a grid starting at (x, y) inside the source
  // rectangle; a frame that ends exactly at the right or bottom edge fits.
  int px = x, py = y;
  for (int i = 0; i < frameCount; ++i) {
    if (px + width > srcw) {
      if (width > srcw) zuError(S("Image frame outside surface"));
      px = 0;
      py += height;
    }
    if (py + height > srch) zuError(S("Image frame outside surface"));
    frames.push_back(Frame{srcx + px, srcy + py});
    px += width;
  }
  ApplyFlags(flagBits);
  return this;
}

void Image::ApplyFlags(int flagBits) {
  // FullFrame describes the image; it is decided here, never taken from the caller.
  flags = flagBits & ~FullFrame;
  if (flags & XPadding) {
    for (Frame& f : frames) f.x += 1;
    width -= 2;
  }
  if (flags & YPadding) {
    for (Frame& f : frames) f.y += 1;
    height -= 2;
  }
  if (flags & MidHandle) {
    handleX = static_cast<float>(width) * 0.5f;
    handleY = static_cast<float>(height) * 0.5f;
    flags &= ~MidHandle;
  }
  if (frames.size() == 1 && frames[0].x == 0 && frames[0].y == 0 && surface &&
      width == surface->Width() && height == surface->Height()) {
    flags |= FullFrame;
  }
}

void Image::SetHandle(float x, float y) {
  handleX = x;
  handleY = y;
  flags &= ~MidHandle;
}

// --- Context ---

void GraphicsContext::Validate() {
  if (!matDirty || !graphics::renderDevice) return;
  graphics::renderDevice->SetMatrix(ix, iy, jx, jy, tx, ty);
  matDirty = false;
}

namespace graphics {
namespace {

GraphicsContext& Ctx() { return *context; }

void MatrixChanged() {
  GraphicsContext& c = Ctx();
  c.tformed = !(c.ix == 1 && c.iy == 0 && c.jx == 0 && c.jy == 1 && c.tx == 0 && c.ty == 0);
  c.matDirty = true;
}

// The device to draw on after validating the matrix, or null outside a render.
gxtkGraphics* DrawDevice() {
  if (!renderDevice) return nullptr;
  Ctx().Validate();
  return renderDevice.get();
}

// Draws one frame of an image at (x, y) (the handle already accounted for by the caller).
void DrawFrame(gxtkGraphics& dev, const Image& image, float x, float y, int frame) {
  if (!image.surface || frame < 0 || frame >= image.Frames()) return;
  if (image.flags & Image::FullFrame) {
    dev.DrawSurface(image.surface.get(), x, y);
  } else {
    const Frame& f = image.frames[static_cast<size_t>(frame)];
    dev.DrawSurface2(image.surface.get(), x, y, f.x, f.y, image.width, image.height);
  }
}

int ResolveFlags(int flags) { return flags == -1 ? Image::DefaultFlags : flags; }

}  // namespace

void SetGraphicsDevice(std::shared_ptr<gxtkGraphics> dev) { device = std::move(dev); }

int BeginRender() {
  renderDevice = device;
  GraphicsContext& c = Ctx();
  c.matrixSp = 0;
  c.ix = 1;
  c.iy = 0;
  c.jx = 0;
  c.jy = 1;
  c.tx = 0;
  c.ty = 0;
  c.tformed = false;
  c.matDirty = true;  // the identity reaches the device at the first draw
  SetColor(255, 255, 255);
  SetAlpha(1);
  SetBlend(0);
  // The device size as the app module validated it right before this render; when it equals
  // the drawable's size the device turns the scissor test off.
  const int w = ZuGame::_game ? ZuGame::_game->GetDeviceWidth() : 0;
  const int h = ZuGame::_game ? ZuGame::_game->GetDeviceHeight() : 0;
  SetScissor(0, 0, static_cast<float>(w), static_cast<float>(h));
  return 0;
}

int EndRender() {
  renderDevice = nullptr;
  return 0;
}

int SetColor(float r, float g, float b) {
  GraphicsContext& c = Ctx();
  c.colorR = r;
  c.colorG = g;
  c.colorB = b;
  if (renderDevice) renderDevice->SetColor(r, g, b);
  return 0;
}

int SetAlpha(float a) {
  Ctx().alpha = a;
  if (renderDevice) renderDevice->SetAlpha(a);
  return 0;
}

int SetBlend(int blend) {
  Ctx().blend = blend;
  if (renderDevice) renderDevice->SetBlend(blend);
  return 0;
}

int SetScissor(float x, float y, float w, float h) {
  GraphicsContext& c = Ctx();
  c.scissorX = x;
  c.scissorY = y;
  c.scissorW = w;
  c.scissorH = h;
  if (renderDevice) {
    renderDevice->SetScissor(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                             static_cast<int>(h));
  }
  return 0;
}

int SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) {
  GraphicsContext& c = Ctx();
  c.ix = ix;
  c.iy = iy;
  c.jx = jx;
  c.jy = jy;
  c.tx = tx;
  c.ty = ty;
  MatrixChanged();
  return 0;
}

int SetMatrix2(const float* m) { return SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]); }

std::vector<float> GetMatrix() {
  const GraphicsContext& c = Ctx();
  return {c.ix, c.iy, c.jx, c.jy, c.tx, c.ty};
}

int GetMatrix2(float* m) {
  const GraphicsContext& c = Ctx();
  m[0] = c.ix;
  m[1] = c.iy;
  m[2] = c.jx;
  m[3] = c.jy;
  m[4] = c.tx;
  m[5] = c.ty;
  return 0;
}

int Transform(float a, float b, float cc, float d, float e, float f) {
  // The new transform applies first, then the current one.
  GraphicsContext& c = Ctx();
  const float ix = a * c.ix + b * c.jx, iy = a * c.iy + b * c.jy;
  const float jx = cc * c.ix + d * c.jx, jy = cc * c.iy + d * c.jy;
  const float tx = e * c.ix + f * c.jx + c.tx, ty = e * c.iy + f * c.jy + c.ty;
  return SetMatrix(ix, iy, jx, jy, tx, ty);
}

int Transform2(const float* m) { return Transform(m[0], m[1], m[2], m[3], m[4], m[5]); }

int Translate(float x, float y) { return Transform(1, 0, 0, 1, x, y); }

int Scale(float x, float y) { return Transform(x, 0, 0, y, 0, 0); }

int Rotate(float angle) {
  const float rad = angle * D2R;
  const auto c = static_cast<float>(std::cos(static_cast<double>(rad)));
  const auto s = static_cast<float>(std::sin(static_cast<double>(rad)));
  return Transform(c, -s, s, c, 0, 0);
}

int PushMatrix() {
  GraphicsContext& c = Ctx();
  if (c.matrixSp + 6 > static_cast<int>(c.matrixStack.size())) {
    // Full: the stack doubles (the saved matrices are kept).
    c.matrixStack.resize(std::max<size_t>(c.matrixStack.size() * 2, 6));
  }
  float* m = c.matrixStack.data() + c.matrixSp;
  m[0] = c.ix;
  m[1] = c.iy;
  m[2] = c.jx;
  m[3] = c.jy;
  m[4] = c.tx;
  m[5] = c.ty;
  c.matrixSp += 6;
  return 0;
}

int PopMatrix() {
  GraphicsContext& c = Ctx();
  // A pop without a matching push leaves the matrix alone instead of reading before the stack.
  if (c.matrixSp < 6) return 0;
  c.matrixSp -= 6;
  const float* m = c.matrixStack.data() + c.matrixSp;
  c.ix = m[0];
  c.iy = m[1];
  c.jx = m[2];
  c.jy = m[3];
  c.tx = m[4];
  c.ty = m[5];
  MatrixChanged();
  return 0;
}

int Cls(float r, float g, float b) {
  if (renderDevice) renderDevice->Cls(r, g, b);
  return 0;
}

int DrawPoint(float x, float y) {
  if (gxtkGraphics* dev = DrawDevice()) dev->DrawPoint(x, y);
  return 0;
}

int DrawRect(float x, float y, float w, float h) {
  if (gxtkGraphics* dev = DrawDevice()) dev->DrawRect(x, y, w, h);
  return 0;
}

int DrawLine(float x1, float y1, float x2, float y2) {
  if (gxtkGraphics* dev = DrawDevice()) dev->DrawLine(x1, y1, x2, y2);
  return 0;
}

int DrawOval(float x, float y, float w, float h) {
  if (gxtkGraphics* dev = DrawDevice()) dev->DrawOval(x, y, w, h);
  return 0;
}

int DrawPoly(const std::vector<float>& xy) {
  if (gxtkGraphics* dev = DrawDevice()) dev->DrawPoly(xy.data(), static_cast<int>(xy.size()));
  return 0;
}

int DrawPoly2(const std::vector<float>& xyuv, const Image& image, int frame) {
  gxtkGraphics* dev = DrawDevice();
  if (!dev || !image.surface || frame < 0 || frame >= image.Frames()) return 0;
  const Frame& f = image.frames[static_cast<size_t>(frame)];
  dev->DrawPoly2(xyuv.data(), static_cast<int>(xyuv.size()), image.surface.get(), f.x, f.y);
  return 0;
}

int DrawImage(const Image& image, float x, float y, int frame) {
  if (gxtkGraphics* dev = DrawDevice()) {
    DrawFrame(*dev, image, x - image.handleX, y - image.handleY, frame);
  }
  return 0;
}

int DrawImage2(const Image& image, float x, float y, float rotation, float scaleX, float scaleY,
               int frame) {
  if (!renderDevice) return 0;
  // Scaled and rotated about the handle, which lands on (x, y).
  PushMatrix();
  Translate(x, y);
  Rotate(rotation);
  Scale(scaleX, scaleY);
  Translate(-image.handleX, -image.handleY);
  if (gxtkGraphics* dev = DrawDevice()) DrawFrame(*dev, image, 0, 0, frame);
  PopMatrix();
  return 0;
}

std::shared_ptr<Image> LoadImage(const String& path, int frameCount, int flags) {
  if (!device) return nullptr;
  std::shared_ptr<gxtkSurface> surface = device->LoadSurface(data::FixDataPath(path));
  if (!surface) return nullptr;
  auto image = std::make_shared<Image>();
  image->Init(std::move(surface), frameCount, ResolveFlags(flags));
  return image;
}

std::shared_ptr<Image> LoadImage2(const String& path, int frameWidth, int frameHeight,
                                  int frameCount, int flags) {
  if (!device) return nullptr;
  std::shared_ptr<gxtkSurface> surface = device->LoadSurface(data::FixDataPath(path));
  if (!surface) return nullptr;
  auto image = std::make_shared<Image>();
  const int w = surface->Width(), h = surface->Height();
  image->Init2(std::move(surface), 0, 0, frameWidth, frameHeight, frameCount,
               ResolveFlags(flags), nullptr, 0, 0, w, h);
  return image;
}

int SetFont(std::shared_ptr<Image> font, int firstChar) {
  GraphicsContext& c = Ctx();
  if (!font) {
    if (!c.defaultFont) {
      c.defaultFont = LoadImage(S("vexo_font.png"), 96, Image::XPadding);
    }
    if (!c.defaultFont) {
      c.font = nullptr;
      c.firstChar = 32;
      return 0;
    }
    font = c.defaultFont;
    firstChar = 32;  // the built-in font always starts at the space
  }
  c.font = std::move(font);
  c.firstChar = firstChar;
  return 0;
}

}  // namespace graphics
