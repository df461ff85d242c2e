// sound.cpp: SKELETON - replaced by the audio implementation.
#include "kit/sound.h"

namespace zolt {
int LoadSFX(int, int) { return 0; }
int PlaySFX(int, float, float, float) { return 0; }
int PlayTune(const String&, int) { return 0; }
int StopTune() { return 0; }
int PauseTune() { return 0; }
int ResumeTune() { return 0; }
int ApplyTuneVolume() { return 0; }
}  // namespace zolt
