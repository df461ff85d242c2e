// sound.cpp: the kit's sound layer: numbered effect slots loaded from files named after the slot
// and the game number, round-robin effects with a random pitch, and one tune on the music channel.
#include "kit/sound.h"

#include <algorithm>

#include "audio/audio.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/random.h"

namespace zolt {

namespace {
constexpr int kSlots = 100;
constexpr int kEffectChannels = 32;
// Slots above this are the kit's interface sounds, always played at their recorded pitch.
constexpr int kLastPitchedSlot = 90;

bool ValidSlot(int slot) { return slot >= 0 && slot < kSlots; }

// Clamps a settings entry to 0..10 and stores it back.
int ClampVolumeSetting(int entry) {
  ZOLT_Set[entry] = std::clamp(ZOLT_Set[entry], 0, 10);
  return ZOLT_Set[entry];
}
}  // namespace

int LoadSFX(int slot, int number) {
  if (!ValidSlot(slot)) return 0;
  if (number == -1) number = slot;
  ZOLT_SFX[slot] = nullptr;
  String name;
  const String game = ToString(ZOLT_GameNum);
  if (number <= 9) {
    name = game + S("/sfx/00") + ToString(number) + S(".wav");
  } else if (number <= 69) {
    name = game + S("/sfx/0") + ToString(number) + S(".wav");
  } else if (number <= 99) {
    name = S("common/0") + ToString(number) + S(".wav");  // shared by all the kit's games
  } else {
    return 0;  // no such file: the slot stays empty
  }
  ZOLT_SFX[slot] = audio::LoadSound(name);
  return 0;
}

int PlaySFX(int slot, float rate, float volume, float pan) {
  if (PlaySFXObserver != nullptr) PlaySFXObserver(slot);
  if (rate == -1) {
    // The step is taken for every slot: it moves the generator the levels are built from.
    const float r = static_cast<float>(NextRandom());
    rate = slot > kLastPitchedSlot ? 1.0f : r * 0.59999996f + 0.7f;
  } else {
    rate = std::clamp(rate, 0.4f, 3.0f);
  }
  volume = std::clamp(volume, 0.0f, 0.99f);
  pan = std::clamp(pan, -1.0f, 1.0f);
  const int effects = ClampVolumeSetting(EffectsVolume);
  if (!ValidSlot(slot) || ZOLT_SFX[slot] == nullptr) return 0;

  // Round robin over the effect channels, busy or not: the 32nd effect after a long one cuts it.
  ZOLT_LChan = (ZOLT_LChan + 1) % kEffectChannels;
  const int channel = ZOLT_LChan;
  audio::StopChannel(channel);
  audio::PlaySound(ZOLT_SFX[slot], channel, 0);
  audio::SetChannelRate(channel, rate);
  audio::SetChannelVolume(channel, volume * static_cast<float>(effects) * 0.1f);
  audio::SetChannelPan(channel, pan);
  return 0;
}

int PlayTune(const String& name, int flags) {
  String tune = name;
  if (tune == u"-1" && !ZOLT_LastTune.empty()) tune = ZOLT_LastTune;  // replay the last tune
  if (tune.empty()) return 0;
  ZOLT_LastTune = tune;
  const String file = ToString(ZOLT_GameNum) + S("/sfx/") + tune + S(".ogg");
  if (ZOLT_MusicPlaying != 0) {
    audio::StopMusic();
    ZOLT_MusicPlaying = 0;
  }
  audio::PlayMusic(file, flags);  // a missing file leaves the music channel silent
  ZOLT_MusicPlaying = 1;
  ApplyTuneVolume();
  return 0;
}

int StopTune() {
  audio::StopMusic();
  ZOLT_MusicPlaying = 0;
  return 0;
}

int PauseTune() {
  if (ZOLT_MusicPlaying == 1) {
    ZOLT_MusicPlaying = 2;
    audio::PauseMusic();
  }
  return 0;
}

int ResumeTune() {
  if (ZOLT_MusicPlaying == 2) {
    ZOLT_MusicPlaying = 1;
    audio::ResumeMusic();
  }
  return 0;
}

// Music volume 1..10 maps to 0.0999..0.999, so the tune never plays at full gain.
int ApplyTuneVolume() {
  const int music = ClampVolumeSetting(MusicVolume);
  audio::SetMusicVolume(music == 0 ? 0.0f : static_cast<float>(music) * 0.0999f);
  return 0;
}

}  // namespace zolt
