// audio_device.cpp: the OpenAL audio device: opening it, channel sources and their take-over,
// playing, pausing and parameters of channels, whole-device suspend/resume, sample loading and
// the deferred deletion of discarded buffers.
#include "audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdlib>

#include "host/runtime.h"
#include "host/zu_game.h"

namespace {

std::uint64_t g_lastSerial = 0;

// Channel numbers are the caller's to get right; one outside 0..32 is ignored rather than
// allowed to write outside the channel table.
bool ValidChannel(int channel) { return channel >= 0 && channel < gxtkAudio::kChannels; }

ALint SourceState(ALuint source) {
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

ALCdevice* Device(void* handle) { return static_cast<ALCdevice*>(handle); }
ALCcontext* Context(void* handle) { return static_cast<ALCcontext*>(handle); }

}  // namespace

// --- Samples ---

std::vector<unsigned int>& DiscardedBuffers() {
  // Never destroyed: samples held by other globals may be discarded during process exit.
  static auto* names = new std::vector<unsigned int>();
  return *names;
}

gxtkSample::~gxtkSample() { Discard(); }

int gxtkSample::Discard() {
  if (buffer != 0) {
    // A buffer made by a device that has been closed went with that device.
    if (gxtkAudio::audio != nullptr && gxtkAudio::audio->serial == deviceSerial) {
      DiscardedBuffers().push_back(buffer);
    }
    buffer = 0;
  }
  return 0;
}

// --- Device ---

gxtkAudio::gxtkAudio() {
  audio = this;
  serial = ++g_lastSerial;

  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) device = alcOpenDevice("Generic Hardware");
  if (device == nullptr) device = alcOpenDevice("Generic Software");
  alcDevice = device;

  if (device == nullptr) {
    zuPrint(S("OpenAl error: alcOpenDevice failed"));
  } else {
    ALCcontext* context = alcCreateContext(device, nullptr);
    alcContext = context;
    if (context == nullptr) {
      zuPrint(S("OpenAl error: alcCreateContext failed"));
    } else if (!alcMakeContextCurrent(context)) {
      zuPrint(S("OpenAl error: alcMakeContextCurrent failed"));
    }
  }

  // Positions only steer the pan; nothing fades with distance.
  alDistanceModel(AL_NONE);
  channels = {};
  // The music channel gets its source before any effect can use them all up.
  AL_Source(kMusicChannel);
}

gxtkAudio::~gxtkAudio() {
  if (alcContext != nullptr && alcGetCurrentContext() == Context(alcContext)) {
    for (auto& channel : channels) {
      if (channel.source == 0) continue;
      alSourceStop(channel.source);
      alSourcei(channel.source, AL_BUFFER, 0);
      alDeleteSources(1, &channel.source);
      channel.source = 0;
    }
    // Samples that only the channels held queue their buffers here; all are detached now.
    for (auto& channel : channels) channel.sample.reset();
    for (unsigned int name : DiscardedBuffers()) alDeleteBuffers(1, &name);
  }
  // Buffers of samples that outlive the device are freed with it.
  DiscardedBuffers().clear();
  if (alcContext != nullptr) {
    if (alcGetCurrentContext() == Context(alcContext)) alcMakeContextCurrent(nullptr);
    alcDestroyContext(Context(alcContext));
  }
  if (alcDevice != nullptr) alcCloseDevice(Device(alcDevice));
  if (audio == this) audio = nullptr;
}

unsigned int gxtkAudio::AL_Source(int channel) {
  if (!ValidChannel(channel)) return 0;
  gxtkChannel& chan = channels[channel];
  if (chan.source != 0) return chan.source;
  if (alcContext == nullptr) return 0;  // no context: nothing to give, nothing to take over

  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() == AL_NO_ERROR && source != 0) {
    chan.source = source;
    return source;
  }

  // OpenAL has no more sources: take over the first finished effect channel's one.
  chan.source = 0;
  for (int other = 0; other < kMusicChannel; ++other) {
    if (other == channel) continue;
    gxtkChannel& donor = channels[other];
    if (donor.source == 0 || ChannelState(other) != 0) continue;
    chan.source = donor.source;
    donor.source = 0;
    // The source still carries the other channel's parameters; give it this channel's.
    alSourcef(chan.source, AL_GAIN, chan.gain);
    alSourcef(chan.source, AL_PITCH, chan.pitch);
    alSource3f(chan.source, AL_POSITION, chan.position[0], chan.position[1], chan.position[2]);
    return chan.source;
  }
  return 0;
}

int gxtkAudio::ChannelState(int channel) {
  if (!ValidChannel(channel)) return 0;
  gxtkChannel& chan = channels[channel];
  if (chan.state == 1 && SourceState(chan.source) == AL_STOPPED) chan.state = 0;
  return chan.state;
}

int gxtkAudio::PlaySample(std::shared_ptr<gxtkSample> sample, int channel, int flags) {
  FlushDiscarded();
  if (sample == nullptr || !ValidChannel(channel)) return -1;
  const ALuint source = AL_Source(channel);
  if (source == 0) return -1;
  gxtkChannel& chan = channels[channel];
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(sample->buffer));
  alSourcei(source, AL_LOOPING, flags != 0 ? AL_TRUE : AL_FALSE);
  alSourcePlay(source);
  chan.sample = std::move(sample);
  chan.state = 1;
  chan.flags = flags;
  return 0;
}

int gxtkAudio::StopChannel(int channel) {
  if (!ValidChannel(channel)) return 0;
  gxtkChannel& chan = channels[channel];
  if (chan.state != 0) {
    alSourceStop(chan.source);
    chan.state = 0;
  }
  return 0;
}

int gxtkAudio::PauseChannel(int channel) {
  if (!ValidChannel(channel)) return 0;
  gxtkChannel& chan = channels[channel];
  if (chan.state != 1) return 0;
  if (SourceState(chan.source) == AL_STOPPED) {
    chan.state = 0;  // it had already finished: nothing left to pause
  } else {
    alSourcePause(chan.source);
    chan.state = 2;
  }
  return 0;
}

int gxtkAudio::ResumeChannel(int channel) {
  if (!ValidChannel(channel)) return 0;
  gxtkChannel& chan = channels[channel];
  if (chan.state == 2) {
    alSourcePlay(chan.source);
    chan.state = 1;
  }
  return 0;
}

// The setters acquire the source first so that values set before the first play apply to it.
int gxtkAudio::SetVolume(int channel, float volume) {
  if (!ValidChannel(channel)) return 0;
  channels[channel].gain = volume;
  alSourcef(AL_Source(channel), AL_GAIN, volume);
  return 0;
}

int gxtkAudio::SetRate(int channel, float rate) {
  if (!ValidChannel(channel)) return 0;
  channels[channel].pitch = rate;
  alSourcef(AL_Source(channel), AL_PITCH, rate);
  return 0;
}

// The pan is an angle in radians on a unit circle around the listener, who faces -z: 0 is
// straight ahead, positive values turn right, +-1 is about 57 degrees off centre.
int gxtkAudio::SetPan(int channel, float pan) {
  if (!ValidChannel(channel)) return 0;
  gxtkChannel& chan = channels[channel];
  chan.position = {std::sin(pan), 0.0f, -std::cos(pan)};
  alSource3f(AL_Source(channel), AL_POSITION, chan.position[0], chan.position[1],
             chan.position[2]);
  return 0;
}

// Focus loss pauses what is audibly playing; the channel states stay as they are, so a
// channel the game paused itself (state 2) is left paused by Resume.
int gxtkAudio::Suspend() {
  for (auto& chan : channels) {
    if (chan.state == 1 && SourceState(chan.source) == AL_PLAYING) alSourcePause(chan.source);
  }
  // With nothing to hear, the device's mixer need not wake up either: a suspended game (a
  // minimised window) then costs no processor time at all.
  PauseDevice(true);
  return 0;
}

int gxtkAudio::Resume() {
  PauseDevice(false);
  for (auto& chan : channels) {
    if (chan.state == 1 && SourceState(chan.source) == AL_PAUSED) alSourcePlay(chan.source);
  }
  return 0;
}

void gxtkAudio::PauseDevice(bool pause) {
  ALCdevice* device = Device(alcDevice);
  if (device == nullptr || !alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return;
  using PauseFunction = void (*)(ALCdevice*);
  const char* name = pause ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
  if (auto f = reinterpret_cast<PauseFunction>(alcGetProcAddress(device, name))) f(device);
}

// --- Loading ---

std::shared_ptr<gxtkSample> gxtkAudio::LoadSample(const String& path) {
  FlushDiscarded();
  auto sample = std::make_shared<gxtkSample>();
  if (!LoadSample__UNSAFE__(sample.get(), path)) return nullptr;
  return sample;
}

bool gxtkAudio::LoadSample__UNSAFE__(gxtkSample* sample, const String& path) {
  if (sample == nullptr || ZuGame::_game == nullptr) return false;
  int length = 0;
  int channelCount = 0;
  int format = 0;
  int hertz = 0;
  unsigned char* data =
      ZuGame::_game->LoadAudioData(path, &length, &channelCount, &format, &hertz);
  if (data == nullptr) return false;

  ALenum alFormat = 0;  // any other layout: OpenAL rejects the upload, the buffer stays empty
  if (format == 1 && channelCount == 1) alFormat = AL_FORMAT_MONO8;
  if (format == 1 && channelCount == 2) alFormat = AL_FORMAT_STEREO8;
  if (format == 2 && channelCount == 1) alFormat = AL_FORMAT_MONO16;
  if (format == 2 && channelCount == 2) alFormat = AL_FORMAT_STEREO16;

  sample->Discard();  // refilling a sample lets go of its old buffer
  if (alcContext != nullptr) {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, alFormat, data, length * channelCount * format, hertz);
    sample->buffer = buffer;
    sample->deviceSerial = serial;
  }
  std::free(data);
  return true;
}

// OpenAL refuses to delete a buffer that a source holds, so discarded buffers wait here until
// their sources have stopped; those are detached first.
void gxtkAudio::FlushDiscarded() {
  std::vector<unsigned int>& discarded = DiscardedBuffers();
  if (discarded.empty() || alcContext == nullptr) return;
  for (auto& chan : channels) {
    if (chan.source == 0) continue;
    const ALint state = SourceState(chan.source);
    if (state == AL_STOPPED || state == AL_INITIAL) alSourcei(chan.source, AL_BUFFER, 0);
  }
  std::vector<unsigned int> kept;
  for (unsigned int name : discarded) {
    alGetError();
    alDeleteBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) kept.push_back(name);
  }
  discarded = std::move(kept);
}

// --- Music: channel 32 ---

int gxtkAudio::PlayMusic(const String& path, int flags) {
  StopMusic();
  std::shared_ptr<gxtkSample> sample = LoadSample(path);
  if (sample == nullptr) return -1;
  return PlaySample(std::move(sample), kMusicChannel, flags);
}

int gxtkAudio::StopMusic() { return StopChannel(kMusicChannel); }
int gxtkAudio::PauseMusic() { return PauseChannel(kMusicChannel); }
int gxtkAudio::ResumeMusic() { return ResumeChannel(kMusicChannel); }
int gxtkAudio::MusicState() { return ChannelState(kMusicChannel); }
int gxtkAudio::SetMusicVolume(float volume) { return SetVolume(kMusicChannel, volume); }
