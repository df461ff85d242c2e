// synth.h: oscillators and output helpers shared by the sound effects and the tune.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "canvas.h"

namespace assetgen {

constexpr int kRate = 44100;

enum class Wave { kSine, kTriangle, kSquare, kSaw };

// One period of a waveform at phase 0..1, amplitude 1. Square and saw are softened a little
// so that they do not sound harsh at high pitches.
inline float Oscillator(Wave w, float phase) {
  switch (w) {
    case Wave::kSine: return std::sin(2 * kPi * phase);
    case Wave::kTriangle: return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::kSquare: return std::tanh(6 * std::sin(2 * kPi * phase)) * 0.8f;
    case Wave::kSaw: {
      float s = 0;
      for (int k = 1; k <= 8; ++k) s += std::sin(2 * kPi * k * phase) / k;
      return s * 0.55f;
    }
  }
  return 0;
}

// Writes interleaved samples (-1..1) as 16-bit PCM WAV; false on failure.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels, int rate);
// Scales so that the loudest sample has the given magnitude.
void Normalise(std::vector<float>& samples, float peak);
// Linear fades of the given lengths (seconds) at both ends of interleaved samples.
void FadeEnds(std::vector<float>& samples, int channels, float fadeIn, float fadeOut);

}  // namespace assetgen
