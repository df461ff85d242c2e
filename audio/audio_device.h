// audio_device.h: the audio device (gxtkAudio) with its 33 OpenAL channels (0..31 effects,
// 32 music) and the samples (gxtkSample) it plays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/zu_string.h"

// One decoded sound in one OpenAL buffer. Discarding (or destroying) it queues the buffer for
// deletion once no source holds it any more.
class gxtkSample {
 public:
  gxtkSample() = default;
  virtual ~gxtkSample();
  gxtkSample(const gxtkSample&) = delete;
  gxtkSample& operator=(const gxtkSample&) = delete;
  unsigned int buffer = 0;
  // Serial of the device whose context made the buffer. A buffer of a device that has since
  // been closed died with it and must never be deleted by name in another device's context.
  std::uint64_t deviceSerial = 0;
  virtual int Discard();
};

struct gxtkChannel {
  unsigned int source = 0;  // OpenAL source, 0 while the channel has none
  std::shared_ptr<gxtkSample> sample;
  int flags = 0;            // non-zero: looping
  int state = 0;            // 0 stopped, 1 playing, 2 paused (checked against OpenAL)
  // The parameters last set on this channel. They live on the source, but are kept here too
  // so that a source taken over from another channel gets this channel's values, not that
  // channel's leftovers.
  float gain = 1.0f;
  float pitch = 1.0f;
  std::array<float, 3> position{};
};

class gxtkAudio {
 public:
  static constexpr int kChannels = 33;
  static constexpr int kMusicChannel = 32;
  static inline gxtkAudio* audio = nullptr;

  gxtkAudio();
  virtual ~gxtkAudio();
  gxtkAudio(const gxtkAudio&) = delete;
  gxtkAudio& operator=(const gxtkAudio&) = delete;

  void* alcDevice = nullptr;   // ALCdevice*
  void* alcContext = nullptr;  // ALCcontext*
  std::array<gxtkChannel, kChannels> channels{};
  // Distinguishes this device from earlier ones in the same process (see gxtkSample).
  std::uint64_t serial = 0;

  virtual int Suspend();
  virtual int Resume();
  // Stops (true) or restarts (false) the device's mixing where OpenAL offers it
  // (ALC_SOFT_pause_device); sources keep their states.
  void PauseDevice(bool pause);
  virtual std::shared_ptr<gxtkSample> LoadSample(const String& path);
  virtual bool LoadSample__UNSAFE__(gxtkSample* sample, const String& path);
  virtual int PlaySample(std::shared_ptr<gxtkSample> sample, int channel, int flags);
  virtual int StopChannel(int channel);
  virtual int PauseChannel(int channel);
  virtual int ResumeChannel(int channel);
  virtual int ChannelState(int channel);
  virtual int SetVolume(int channel, float volume);
  virtual int SetPan(int channel, float pan);
  virtual int SetRate(int channel, float rate);
  virtual int PlayMusic(const String& path, int flags);
  virtual int StopMusic();
  virtual int PauseMusic();
  virtual int ResumeMusic();
  virtual int MusicState();
  virtual int SetMusicVolume(float volume);

  // The channel's source, acquired on first use (taking over a finished effect channel's
  // source when OpenAL has no more to give); 0 when none can be had.
  unsigned int AL_Source(int channel);

  // Deletes the discarded buffers that no source holds any more; the rest wait for a later call.
  void FlushDiscarded();
};

// OpenAL buffer names of discarded samples still waiting for deletion.
std::vector<unsigned int>& DiscardedBuffers();
