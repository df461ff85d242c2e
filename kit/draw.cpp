// draw.cpp: SKELETON - replaced by the kit implementation.
#include "kit/draw.h"

namespace zolt {
std::array<float, 150000> ZOLT_Draw{};
std::array<float, 150000> ZOLT_Buffer{};
int SetCol(float, float, float, float) { return 0; }
int Alpha(float) { return 0; }
int SetSize(float, float) { return 0; }
int SetRot(float) { return 0; }
int Ink(int, float) { return 0; }
int InkRot(float, float, float) { return 0; }
int BGRot(float, float, float) { return 0; }
int SetSkew(float, float) { return 0; }
int ResetDraw() { return 0; }
int Rect(float, float, float, float, float, float) { return 0; }
int Oval(float, float, float, float, float, float) { return 0; }
int Line(float, float, float, float) { return 0; }
int Triangle(float, float, float, float, float, float) { return 0; }
int DrawImg(int, float, float, int) { return 0; }
int LoadImg(int, const String&, int, int, int) { return 0; }
void ReplayRecords(int) {}
}  // namespace zolt
