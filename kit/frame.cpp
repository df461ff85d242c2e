// frame.cpp: SKELETON - replaced by the kit implementation.
#include "kit/frame.h"

namespace zolt {
int UpdateWorld() { return 0; }
int Buffer() { return 0; }
int RenderWorld(int) { return 0; }
int FullscreenFlip() { return 0; }
int SetCLSCol(int, int, int, float) { return 0; }
}  // namespace zolt
