// audio.cpp: SKELETON - replaced by the audio implementation.
#include "audio/audio.h"

namespace audio {
int SetAudioDevice(std::shared_ptr<gxtkAudio> dev) { device = std::move(dev); return 0; }
std::shared_ptr<Sound> LoadSound(const String&) { return nullptr; }
int PlaySound(const std::shared_ptr<Sound>&, int, int) { return 0; }
int StopChannel(int) { return 0; }
int PauseChannel(int) { return 0; }
int ResumeChannel(int) { return 0; }
int ChannelState(int) { return 0; }
int SetChannelVolume(int, float) { return 0; }
int SetChannelPan(int, float) { return 0; }
int SetChannelRate(int, float) { return 0; }
int PlayMusic(const String&, int) { return -1; }
int StopMusic() { return 0; }
int PauseMusic() { return 0; }
int ResumeMusic() { return 0; }
int MusicState() { return 0; }
int SetMusicVolume(float) { return 0; }
}  // namespace audio
