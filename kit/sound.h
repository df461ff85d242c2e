// sound.h: the kit's numbered sound-effect slots, round-robin effects and the looping tune.
#pragma once

#include <array>
#include <memory>

#include "host/zu_string.h"

class Sound;

namespace zolt {

inline std::array<std::shared_ptr<Sound>, 100> ZOLT_SFX{};
inline int ZOLT_LChan = 0;          // effect channel used last, 0..31
inline String ZOLT_LastTune;        // name of the tune started last
inline int ZOLT_MusicPlaying = 0;   // 0 none, 1 playing, 2 paused by the game

// Called with the slot at the start of every PlaySFX when set (tests observe sounds with it).
inline void (*PlaySFXObserver)(int slot) = nullptr;

// Puts every global above back to its start-up value: no effects loaded, no tune (see ResetKit
// in kit/reset.h). Sounds already playing are the audio device's and go on.
inline void ResetSoundGlobals() {
  ZOLT_SFX.fill(nullptr);
  ZOLT_LChan = 0;
  ZOLT_LastTune = String();
  ZOLT_MusicPlaying = 0;
  PlaySFXObserver = nullptr;
}

int LoadSFX(int slot, int number = -1);
int PlaySFX(int slot, float rate = -1, float volume = 1, float pan = 0);
int PlayTune(const String& name, int flags);
int StopTune();
int PauseTune();
int ResumeTune();
// Clamps the music volume setting and applies it to the music channel.
int ApplyTuneVolume();

}  // namespace zolt
