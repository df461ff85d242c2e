// controls.cpp: SKELETON - replaced by the kit implementation.
#include "kit/controls.h"

namespace zolt {
int DoControls() { return 0; }
float PlayKey(int, int) { return 0; }
float ControlX(int, int) { return 0; }
int GuessControlMethod() { return 0; }
void LockKeys() {}
int MouseIn(float, float, float, float) { return 0; }
int MouseIn_Centered(float, float, float, float) { return 0; }
int MouseIn_Radius(float, float, float) { return 0; }
float Dist(float, float, float, float) { return 0; }
int MixControls(int) { return 0; }
int AllowMouseAnalogue(int) { return 0; }
int SetOUYA(int) { return 0; }
}  // namespace zolt
