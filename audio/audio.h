// audio.h: the audio module the kit plays sounds and music through.
#pragma once

#include <memory>

#include "audio/audio_device.h"
#include "host/zu_string.h"

// Wraps the device's sample. LoadSound only returns one that has a sample, and PlaySound skips any
// without one.
class Sound {
 public:
  std::shared_ptr<gxtkSample> sample;
};

namespace audio {
// The device that every audio:: call goes to. GameDelegate::StartGame sets it through
// SetAudioDevice. While it is null, the calls do nothing.
inline std::shared_ptr<gxtkAudio> device;

int SetAudioDevice(std::shared_ptr<gxtkAudio> dev);
std::shared_ptr<Sound> LoadSound(const String& path);
int PlaySound(const std::shared_ptr<Sound>& sound, int channel, int flags);
int StopChannel(int channel);
int PauseChannel(int channel);
int ResumeChannel(int channel);
int ChannelState(int channel);
int SetChannelVolume(int channel, float volume);
int SetChannelPan(int channel, float pan);
int SetChannelRate(int channel, float rate);
// Returns -1 on failure, including when there is no device.
int PlayMusic(const String& path, int flags);
int StopMusic();
int PauseMusic();
int ResumeMusic();
int MusicState();
int SetMusicVolume(float volume);
}  // namespace audio
