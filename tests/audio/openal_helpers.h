// openal_helpers.h: what the device tests read back from OpenAL, and a bounded wait for a
// source to change state while the mixer runs.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

namespace audiotest {

inline ALint SourceInt(ALuint source, ALenum what) {
  ALint value = 0;
  alGetSourcei(source, what, &value);
  return value;
}

inline float SourceFloat(ALuint source, ALenum what) {
  ALfloat value = 0;
  alGetSourcef(source, what, &value);
  return value;
}

inline std::array<float, 3> SourcePosition(ALuint source) {
  std::array<float, 3> p{};
  alGetSource3f(source, AL_POSITION, &p[0], &p[1], &p[2]);
  return p;
}

inline ALint BufferInt(ALuint buffer, ALenum what) {
  ALint value = 0;
  alGetBufferi(buffer, what, &value);
  return value;
}

// Waits (at most a few seconds of wall time) until the condition holds; the mixer thread of
// OpenAL plays sources in real time, so a short sound needs a moment to run out.
inline bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace audiotest
