// graphics_device.cpp: SKELETON - replaced by the render implementation.
#include "render/graphics_device.h"

#include <cstdlib>

gxtkSurface::~gxtkSurface() { std::free(data); }
int gxtkSurface::Discard() { return 0; }
void gxtkSurface::OnUnsafeLoadComplete() {}
void gxtkSurface::SetData(unsigned char* bytes, int w, int h, int d) { data = bytes; width = w; height = h; depth = d; }
void gxtkSurface::SetSubData(int, int, int, int, const uint32_t*, int) {}
void gxtkSurface::Bind() {}

gxtkGraphics::gxtkGraphics() = default;
int gxtkGraphics::BeginRender() { return 1; }
int gxtkGraphics::EndRender() { return 0; }
std::shared_ptr<gxtkSurface> gxtkGraphics::LoadSurface(const String&) { return nullptr; }
std::shared_ptr<gxtkSurface> gxtkGraphics::CreateSurface(int, int) { return nullptr; }
bool gxtkGraphics::LoadSurface__UNSAFE__(gxtkSurface*, const String&) { return false; }
int gxtkGraphics::Cls(float, float, float) { return 0; }
int gxtkGraphics::SetAlpha(float) { return 0; }
int gxtkGraphics::SetColor(float, float, float) { return 0; }
int gxtkGraphics::SetBlend(int) { return 0; }
int gxtkGraphics::SetScissor(int, int, int, int) { return 0; }
int gxtkGraphics::SetMatrix(float, float, float, float, float, float) { return 0; }
int gxtkGraphics::DrawPoint(float, float) { return 0; }
int gxtkGraphics::DrawRect(float, float, float, float) { return 0; }
int gxtkGraphics::DrawLine(float, float, float, float) { return 0; }
int gxtkGraphics::DrawOval(float, float, float, float) { return 0; }
int gxtkGraphics::DrawPoly(const float*, int) { return 0; }
int gxtkGraphics::DrawPoly2(const float*, int, gxtkSurface*, int, int) { return 0; }
int gxtkGraphics::DrawSurface(gxtkSurface*, float, float) { return 0; }
int gxtkGraphics::DrawSurface2(gxtkSurface*, float, float, int, int, int, int) { return 0; }
int gxtkGraphics::ReadPixels(uint32_t*, int, int, int, int, int, int) { return 0; }
int gxtkGraphics::WritePixels2(gxtkSurface*, const uint32_t*, int, int, int, int, int, int) { return 0; }
gxtkGraphics::Vertex* gxtkGraphics::Begin(int, int, gxtkSurface*) { return vertices; }
void gxtkGraphics::Flush() {}
