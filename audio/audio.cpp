// audio.cpp: the audio module functions, which pass the game's calls to audio::device. With no
// device (tools and tests run without one) every call does nothing and returns normally.
#include "audio/audio.h"

#include "host/files.h"

namespace audio {

// Replaces the device that every other audio:: call uses; passing null turns those calls into
// no-ops. It always returns 0.
int SetAudioDevice(std::shared_ptr<gxtkAudio> dev) {
  device = std::move(dev);
  return 0;
}

// The path goes through data::FixDataPath before the device loads it. The result is null when
// there is no device or the sample could not be loaded, so callers must check it before use.
std::shared_ptr<Sound> LoadSound(const String& path) {
  if (!device) return nullptr;
  std::shared_ptr<gxtkSample> sample = device->LoadSample(data::FixDataPath(path));
  if (!sample) return nullptr;
  auto sound = std::make_shared<Sound>();
  sound->sample = std::move(sample);
  return sound;
}

// A null sound, or one without a sample, is skipped. The device's own result is dropped, so this
// always returns 0.
int PlaySound(const std::shared_ptr<Sound>& sound, int channel, int flags) {
  if (device && sound && sound->sample) device->PlaySample(sound->sample, channel, flags);
  return 0;
}

// With no device these return 0, which ChannelState and MusicState use to mean stopped.
int StopChannel(int channel) { return device ? device->StopChannel(channel) : 0; }
int PauseChannel(int channel) { return device ? device->PauseChannel(channel) : 0; }
int ResumeChannel(int channel) { return device ? device->ResumeChannel(channel) : 0; }
int ChannelState(int channel) { return device ? device->ChannelState(channel) : 0; }
int SetChannelVolume(int channel, float volume) {
  return device ? device->SetVolume(channel, volume) : 0;
}
int SetChannelPan(int channel, float pan) { return device ? device->SetPan(channel, pan) : 0; }
int SetChannelRate(int channel, float rate) { return device ? device->SetRate(channel, rate) : 0; }

// This is the only call here that reports failure: -1 with no device. With a device, it also
// returns -1 when the tune cannot be loaded or played.
int PlayMusic(const String& path, int flags) {
  return device ? device->PlayMusic(data::FixDataPath(path), flags) : -1;
}
int StopMusic() { return device ? device->StopMusic() : 0; }
int PauseMusic() { return device ? device->PauseMusic() : 0; }
int ResumeMusic() { return device ? device->ResumeMusic() : 0; }
int MusicState() { return device ? device->MusicState() : 0; }
int SetMusicVolume(float volume) { return device ? device->SetMusicVolume(volume) : 0; }

}  // namespace audio
