// graphics.h: the graphics module the game draws with: the context (colour, alpha, blend,
// scissor, matrix stack, font), images cut into frames, and the drawing functions.
#pragma once

#include <memory>
#include <vector>

#include "host/zu_string.h"
#include "render/graphics_device.h"

struct Frame {
  int x = 0;
  int y = 0;
};

class Image : public std::enable_shared_from_this<Image> {
 public:
  enum : int { MidHandle = 1, XPadding = 2, YPadding = 4, FullFrame = 65536 };
  static inline int DefaultFlags = 0;

  std::shared_ptr<gxtkSurface> surface;
  int width = 0;   // one frame, after padding
  int height = 0;
  std::vector<Frame> frames;
  int flags = 0;
  float handleX = 0, handleY = 0;
  std::shared_ptr<Image> source;

  // Frames side by side across the whole surface (a count below 1 gives one frame). A second
  // Init or Init2 on the same image is a runtime error.
  Image* Init(std::shared_ptr<gxtkSurface> surf, int frameCount, int flagBits);
  // Frames cut in reading order from a grid inside the source rectangle; a frame that does not
  // fit is a runtime error.
  Image* Init2(std::shared_ptr<gxtkSurface> surf, int x, int y, int frameWidth, int frameHeight,
               int frameCount, int flagBits, std::shared_ptr<Image> src, int srcx, int srcy,
               int srcw, int srch);
  void ApplyFlags(int flagBits);
  void SetHandle(float x, float y);
  int Width() const { return width; }
  int Height() const { return height; }
  int Frames() const { return static_cast<int>(frames.size()); }
};

class GraphicsContext {
 public:
  std::shared_ptr<Image> defaultFont;
  std::shared_ptr<Image> font;
  int firstChar = 0;
  int matrixSp = 0;
  float ix = 1, iy = 0, jx = 0, jy = 1, tx = 0, ty = 0;
  bool tformed = false;
  bool matDirty = false;
  float colorR = 0, colorG = 0, colorB = 0;
  float alpha = 0;
  int blend = 0;
  float scissorX = 0, scissorY = 0, scissorW = 0, scissorH = 0;
  std::vector<float> matrixStack = std::vector<float>(192, 0.0f);

  // Gives a changed matrix to the render device (done before every drawing call).
  void Validate();
};

namespace graphics {
// pi / 180 in single precision.
inline constexpr float D2R = 0.01745329238474369f;

inline std::shared_ptr<gxtkGraphics> device;
inline std::shared_ptr<GraphicsContext> context = std::make_shared<GraphicsContext>();
// Non-null only between BeginRender and EndRender. The drawing functions do nothing while it
// is null; the state setters then only update the context.
inline std::shared_ptr<gxtkGraphics> renderDevice;

void SetGraphicsDevice(std::shared_ptr<gxtkGraphics> dev);
int BeginRender();
int EndRender();
int SetColor(float r, float g, float b);
int SetAlpha(float a);
int SetBlend(int blend);
int SetScissor(float x, float y, float w, float h);
int SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
int SetMatrix2(const float* m);
std::vector<float> GetMatrix();
int GetMatrix2(float* m);
int Transform(float ix, float iy, float jx, float jy, float tx, float ty);
int Transform2(const float* m);
int Translate(float x, float y);
int Scale(float x, float y);
int Rotate(float angle);
int PushMatrix();
int PopMatrix();
int Cls(float r, float g, float b);
int DrawPoint(float x, float y);
int DrawRect(float x, float y, float w, float h);
int DrawLine(float x1, float y1, float x2, float y2);
int DrawOval(float x, float y, float w, float h);
int DrawPoly(const std::vector<float>& xy);
int DrawPoly2(const std::vector<float>& xyuv, const Image& image, int frame);
int DrawImage(const Image& image, float x, float y, int frame);
int DrawImage2(const Image& image, float x, float y, float rotation, float scaleX, float scaleY,
               int frame);
// Image files are found through data::FixDataPath. Null when the file is missing or cannot be
// decoded. flags -1 stands for Image::DefaultFlags.
std::shared_ptr<Image> LoadImage(const String& path, int frameCount = 1, int flags = -1);
std::shared_ptr<Image> LoadImage2(const String& path, int frameWidth, int frameHeight,
                                  int frameCount, int flags = -1);
// A null font selects the built-in "vexo_font.png" (96 glyphs from the space), loaded on first
// need; without that file there is no font.
int SetFont(std::shared_ptr<Image> font, int firstChar);
}  // namespace graphics
