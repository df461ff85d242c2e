// profile.cpp: SKELETON - replaced by the profile implementation.
#include "kit/profile.h"

namespace zolt {
int SetDefaults() { return 0; }
int Save() { return 0; }
int Load() { return 0; }
int NewUser() { return 0; }
String MyName() { return {}; }
String MyUserID() { return {}; }
int SetSet(int, int) { return 0; }
int EnterScore(float, float) { return 0; }
}  // namespace zolt
