// graphics.cpp: SKELETON - replaced by the render implementation.
#include "render/graphics.h"

Image* Image::Init(std::shared_ptr<gxtkSurface>, int, int) { return this; }
Image* Image::Init2(std::shared_ptr<gxtkSurface>, int, int, int, int, int, int, std::shared_ptr<Image>, int, int, int, int) { return this; }
void Image::ApplyFlags(int) {}
void Image::SetHandle(float, float) {}
void GraphicsContext::Validate() {}

namespace graphics {
void SetGraphicsDevice(std::shared_ptr<gxtkGraphics> dev) { device = std::move(dev); }
int BeginRender() { renderDevice = device; return 0; }
int EndRender() { renderDevice = nullptr; return 0; }
int SetColor(float, float, float) { return 0; }
int SetAlpha(float) { return 0; }
int SetBlend(int) { return 0; }
int SetScissor(float, float, float, float) { return 0; }
int SetMatrix(float, float, float, float, float, float) { return 0; }
int SetMatrix2(const float*) { return 0; }
std::vector<float> GetMatrix() { return {1, 0, 0, 1, 0, 0}; }
int GetMatrix2(float*) { return 0; }
int Transform(float, float, float, float, float, float) { return 0; }
int Transform2(const float*) { return 0; }
int Translate(float, float) { return 0; }
int Scale(float, float) { return 0; }
int Rotate(float) { return 0; }
int PushMatrix() { return 0; }
int PopMatrix() { return 0; }
int Cls(float, float, float) { return 0; }
int DrawPoint(float, float) { return 0; }
int DrawRect(float, float, float, float) { return 0; }
int DrawLine(float, float, float, float) { return 0; }
int DrawOval(float, float, float, float) { return 0; }
int DrawPoly(const std::vector<float>&) { return 0; }
int DrawPoly2(const std::vector<float>&, const Image&, int) { return 0; }
int DrawImage(const Image&, float, float, int) { return 0; }
int DrawImage2(const Image&, float, float, float, float, float, int) { return 0; }
std::shared_ptr<Image> LoadImage(const String&, int, int) { return nullptr; }
std::shared_ptr<Image> LoadImage2(const String&, int, int, int, int) { return nullptr; }
int SetFont(std::shared_ptr<Image>, int) { return 0; }
}  // namespace graphics
