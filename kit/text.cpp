// text.cpp: SKELETON - replaced by the kit implementation.
#include "kit/text.h"

namespace zolt {
std::array<int, 112> ZOLT_FontKern{};
int LoadFont(int, const String&) { return 0; }
int Text(float, float, const String&, float, float, float, float) { return 0; }
String rstr(const String& t, int, const String&) { return t; }
String Left(const String& t, int) { return t; }
String Right(const String& t, int) { return t; }
}  // namespace zolt
