// audio_device.cpp: SKELETON - replaced by the audio implementation.
#include "audio/audio_device.h"

gxtkSample::~gxtkSample() = default;
int gxtkSample::Discard() { return 0; }
gxtkAudio::gxtkAudio() { audio = this; }
gxtkAudio::~gxtkAudio() { if (audio == this) audio = nullptr; }
int gxtkAudio::Suspend() { return 0; }
int gxtkAudio::Resume() { return 0; }
std::shared_ptr<gxtkSample> gxtkAudio::LoadSample(const String&) { return nullptr; }
bool gxtkAudio::LoadSample__UNSAFE__(gxtkSample*, const String&) { return false; }
int gxtkAudio::PlaySample(std::shared_ptr<gxtkSample>, int, int) { return 0; }
int gxtkAudio::StopChannel(int) { return 0; }
int gxtkAudio::PauseChannel(int) { return 0; }
int gxtkAudio::ResumeChannel(int) { return 0; }
int gxtkAudio::ChannelState(int) { return 0; }
int gxtkAudio::SetVolume(int, float) { return 0; }
int gxtkAudio::SetPan(int, float) { return 0; }
int gxtkAudio::SetRate(int, float) { return 0; }
int gxtkAudio::PlayMusic(const String&, int) { return -1; }
int gxtkAudio::StopMusic() { return 0; }
int gxtkAudio::PauseMusic() { return 0; }
int gxtkAudio::ResumeMusic() { return 0; }
int gxtkAudio::MusicState() { return 0; }
int gxtkAudio::SetMusicVolume(float) { return 0; }
unsigned int gxtkAudio::AL_Source(int) { return 0; }
std::vector<unsigned int>& DiscardedBuffers() { static std::vector<unsigned int> names; return names; }
