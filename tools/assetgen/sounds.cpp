// sounds.cpp: the sound effects, synthesised and written as 16-bit PCM WAV files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assetgen.h"
#include "synth.h"

namespace assetgen {

// Writes a 44-byte RIFF/WAVE header, then the samples as signed 16-bit PCM; samples holds
// interleaved frames, so its size counts values over all channels. Returns false, after printing
// the path to stderr, if the file cannot be opened or a write or the close fails.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels,
              int rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gorbulin_assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  // Both helpers emit the lowest byte first, so the header is little-endian whatever the host byte
  // order.
  auto u32 = [f](uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [f](uint32_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  // Two bytes per sample value; for example, 22050 mono samples give 44100 data bytes.
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size counts everything after this field: the 4-byte WAVE tag, the 24-byte fmt chunk
  // (8 header plus 16 body) and the 8-byte data header, hence 36 plus the data.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint32_t>(channels));
  u32(static_cast<uint32_t>(rate));
  // Bytes per second is rate times channels times two; 44100 Hz stereo gives 176400.
  u32(static_cast<uint32_t>(rate * channels * 2));
  // Block align is the bytes of one frame across all channels: 4 for 16-bit stereo.
  u16(static_cast<uint32_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  std::vector<unsigned char> pcm(dataBytes);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Clamping before scaling keeps v within -32767..32767, so the two bytes always hold it; v =
    // -1 is stored low byte first as 0xFF 0xFF, its two's-complement form.
    long v = std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    pcm[2 * i] = static_cast<unsigned char>(v & 255);
    pcm[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 255);
  }
  std::fwrite(pcm.data(), 1, pcm.size(), f);
  // ferror is read before fclose because the stream cannot be queried once closed; fclose's own
  // result also counts, since buffered data is flushed there.
  bool ok = std::ferror(f) == 0;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::fprintf(stderr, "gorbulin_assetgen: cannot write %s\n", path.c_str());
  return ok;
}

void Normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  for (float& v : s) v *= peak / m;
}

// Linear ramps of fadeIn and fadeOut seconds, applied per frame to every channel; the first and
// last frames get gain 0. If both ramps overlap in a short buffer, the smaller gain wins.
void FadeEnds(std::vector<float>& s, int channels, float fadeIn, float fadeOut) {
  size_t frames = s.size() / channels;
  size_t in = static_cast<size_t>(fadeIn * kRate), out = static_cast<size_t>(fadeOut * kRate);
  for (size_t i = 0; i < frames; ++i) {
    float k = 1;
    // With a zero-length fade in, i < in is never true, so the division by zero is never reached;
    // the same holds for a zero fade out on the next line.
    if (i < in) k = std::min(k, static_cast<float>(i) / in);
    if (i + out >= frames) k = std::min(k, static_cast<float>(frames - 1 - i) / out);
    for (int c = 0; c < channels; ++c) s[i * channels + c] *= k;
  }
}

namespace {

// One voice: a waveform whose pitch slides exponentially from f0 to f1 over the duration,
// shaped by an attack and an exponential decay, added into buf from time start (seconds).
struct Voice {
  float start = 0, duration = 0.2f;
  float f0 = 440, f1 = 440;
  Wave wave = Wave::kSine;
  // The envelope is exp(-decay·t): decay 8 leaves about 0.2 of the level after 0.2 s.
  float attack = 0.005f, decay = 8.0f;  // decay: e-folds per second
  float gain = 1;
  // Vibrato bends the pitch up and down by up to depth semitones, vibratoHz times a second.
  float vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
};

// Grows the buffer with zeros to fit the voice, so voices can be added in any order; overlapping
// voices sum, and Finish later rescales the total.
void Add(std::vector<float>& buf, const Voice& v) {
  size_t s0 = static_cast<size_t>(v.start * kRate);
  size_t n = static_cast<size_t>(v.duration * kRate);
  if (buf.size() < s0 + n) buf.resize(s0 + n, 0.0f);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float u = t / v.duration;
    // The glide is exponential: halfway from 150 to 55 Hz the pitch is sqrt(150·55), about 91 Hz,
    // so it falls by equal musical steps.
    float f = v.f0 * std::pow(v.f1 / v.f0, u);
    if (v.vibratoDepth > 0) {
      f *= std::pow(2.0f, v.vibratoDepth / 12.0f * std::sin(2 * kPi * v.vibratoHz * t));
    }
    // Accumulating phase instead of computing f·t keeps the wave continuous while the glide and
    // vibrato change the pitch; the phase is wrapped to [0, 1) before it reaches the oscillator.
    phase += f / kRate;
    phase -= std::floor(phase);
    // Linear rise over attack seconds, then the exponential decay; at t = 0 the gain is 0, so a
    // voice starts without a step.
    float env = std::min(1.0f, t / v.attack) * std::exp(-v.decay * t);
    buf[s0 + i] += v.gain * env * Oscillator(v.wave, static_cast<float>(phase));
  }
}

// Filtered noise burst: a one-pole low-pass whose cutoff slides from c0 to c1 (Hz).
void AddNoise(std::vector<float>& buf, float start, float duration, float c0, float c1,
              float attack, float decay, float gain, unsigned seed) {
  size_t s0 = static_cast<size_t>(start * kRate);
  size_t n = static_cast<size_t>(duration * kRate);
  if (buf.size() < s0 + n) buf.resize(s0 + n, 0.0f);
  // A fixed seed gives the same noise, and so the same file, on every run.
  Lcg rng(seed);
  float y = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float cutoff = c0 * std::pow(c1 / c0, t / duration);
    // One-pole coefficient: a higher cutoff drives a toward 1, so y follows the raw noise more
    // closely and sounds brighter.
    float a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    y += a * (rng.Range(-1, 1) - y);
    float env = std::min(1.0f, t / attack) * std::exp(-decay * t);
    buf[s0 + i] += gain * env * y;
  }
}

// Equal temperament from A4 = 440 Hz: Note(3) is about 523.25 Hz (C5) and Note(12) is 880 Hz.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// Every effect ends in silence and starts without a step: normalised, then faded.
bool Finish(const std::string& path, std::vector<float> s, float peak = 0.89f) {
  // Normalising comes before the fades so the fades are the last step and the ends stay exactly at
  // zero.
  Normalise(s, peak);
  FadeEnds(s, 1, 0.003f, 0.02f);
  return WriteWav(path, s, 1, kRate);
}

std::vector<float> Bump() {  // a soft thud into a wall
  std::vector<float> s;
  Add(s, {.duration = 0.22f, .f0 = 150, .f1 = 55, .attack = 0.002f, .decay = 18});
  Add(s, {.duration = 0.1f, .f0 = 300, .f1 = 120, .wave = Wave::kTriangle, .attack = 0.001f,
          .decay = 40, .gain = 0.3f});
  AddNoise(s, 0, 0.06f, 1800, 300, 0.001f, 60, 0.5f, 11);
  return s;
}

std::vector<float> Catch() {  // a descending, wobbling buzz
  std::vector<float> s;
  Add(s, {.duration = 0.6f, .f0 = 520, .f1 = 110, .wave = Wave::kSquare, .attack = 0.004f,
          .decay = 3.5f, .gain = 0.35f, .vibratoHz = 14, .vibratoDepth = 0.8f});
  Add(s, {.duration = 0.6f, .f0 = 523, .f1 = 112, .wave = Wave::kSaw, .attack = 0.004f,
          .decay = 3.5f, .gain = 0.25f, .vibratoHz = 13, .vibratoDepth = 0.8f});
  AddNoise(s, 0, 0.12f, 3000, 800, 0.002f, 25, 0.4f, 12);
  return s;
}

std::vector<float> KeyChime() {  // two bell notes rising
  std::vector<float> s;
  const float notes[2] = {Note(19), Note(26)};  // E6, B6
  for (int i = 0; i < 2; ++i) {
    // The second note enters 0.09 s after the first, while the first is still ringing.
    float t = 0.09f * i;
    Add(s, {.start = t, .duration = 0.7f, .f0 = notes[i], .f1 = notes[i], .attack = 0.002f,
            .decay = 6});
    // An inharmonic partial at 2.76 times the note that decays faster than the fundamental.
    Add(s, {.start = t, .duration = 0.4f, .f0 = notes[i] * 2.76f, .f1 = notes[i] * 2.76f,
            .attack = 0.001f, .decay = 14, .gain = 0.3f});
    Add(s, {.start = t, .duration = 0.5f, .f0 = notes[i] * 2, .f1 = notes[i] * 2,
            .attack = 0.001f, .decay = 9, .gain = 0.25f});
  }
  return s;
}

std::vector<float> Fanfare() {  // an arpeggio into a held major chord
  std::vector<float> s;
  const int arp[4] = {-9, -5, -2, 3};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    float f = Note(arp[i]);
    Add(s, {.start = 0.1f * i, .duration = 0.25f, .f0 = f, .f1 = f, .wave = Wave::kSquare,
            .attack = 0.004f, .decay = 6, .gain = 0.3f});
    Add(s, {.start = 0.1f * i, .duration = 0.25f, .f0 = f, .f1 = f, .wave = Wave::kTriangle,
            .attack = 0.004f, .decay = 5, .gain = 0.5f});
  }
  for (int n : {-9, -5, -2, 3}) {
    float f = Note(n);
    // The chord enters at 0.42 s, while the last arpeggio note (0.3 to 0.55 s) is still sounding.
    Add(s, {.start = 0.42f, .duration = 0.9f, .f0 = f, .f1 = f, .wave = Wave::kTriangle,
            .attack = 0.01f, .decay = 3, .gain = 0.4f, .vibratoHz = 5.5f, .vibratoDepth = 0.12f});
    // Detuned by 0.3 percent, so against the triangle it beats at about 1.6 Hz for C5.
    Add(s, {.start = 0.42f, .duration = 0.9f, .f0 = f * 1.003f, .f1 = f * 1.003f,
            .wave = Wave::kSquare, .attack = 0.01f, .decay = 3.5f, .gain = 0.12f});
  }
  return s;
}

std::vector<float> RollStart() {  // a short whoosh with a low rumble
  std::vector<float> s;
  // The cutoff rising from 400 to 3500 Hz makes the noise brighten as it swells.
  AddNoise(s, 0, 0.28f, 400, 3500, 0.04f, 9, 0.9f, 13);
  Add(s, {.duration = 0.25f, .f0 = 90, .f1 = 140, .wave = Wave::kTriangle, .attack = 0.02f,
          .decay = 10, .gain = 0.5f});
  return s;
}

std::vector<float> Fall() {  // a slide whistle falling away
  std::vector<float> s;
  Add(s, {.duration = 0.85f, .f0 = 1100, .f1 = 140, .attack = 0.01f, .decay = 2.2f,
          .vibratoHz = 9, .vibratoDepth = 0.3f});
  Add(s, {.duration = 0.85f, .f0 = 2200, .f1 = 280, .attack = 0.01f, .decay = 4, .gain = 0.15f});
  return s;
}

std::vector<float> MenuMove() {  // a dry tick
  std::vector<float> s;
  Add(s, {.duration = 0.05f, .f0 = 1800, .f1 = 1500, .wave = Wave::kTriangle,
          .attack = 0.0008f, .decay = 90});
  AddNoise(s, 0, 0.02f, 6000, 3000, 0.0005f, 200, 0.3f, 14);
  return s;
}

std::vector<float> MenuChoose() {  // two quick rising blips
  std::vector<float> s;
  Add(s, {.duration = 0.07f, .f0 = Note(3), .f1 = Note(3), .wave = Wave::kSquare,
          .attack = 0.002f, .decay = 30, .gain = 0.5f});
  Add(s, {.start = 0.06f, .duration = 0.12f, .f0 = Note(10), .f1 = Note(10),
          .wave = Wave::kSquare, .attack = 0.002f, .decay = 22, .gain = 0.5f});
  return s;
}

std::vector<float> Jingle() {  // the kit's signature: four bright notes and a sparkle
  std::vector<float> s;
  const int tune[4] = {-2, 3, 7, 10};  // G5 C6 E6 G6
  const float at[4] = {0, 0.12f, 0.24f, 0.36f};
  for (int i = 0; i < 4; ++i) {
    float f = Note(tune[i]);
    // The last note is held longest and decays slowest.
    float len = i == 3 ? 0.7f : 0.25f;
    Add(s, {.start = at[i], .duration = len, .f0 = f, .f1 = f, .wave = Wave::kTriangle,
            .attack = 0.003f, .decay = i == 3 ? 3.5f : 8, .gain = 0.6f});
    Add(s, {.start = at[i], .duration = len, .f0 = f * 2, .f1 = f * 2, .attack = 0.002f,
            .decay = 10, .gain = 0.25f});
  }
  for (int i = 0; i < 5; ++i) {
    // Sparkle notes 22, 24, 26, 28 and 30 semitones above A4, each 0.05 s after the last, starting
    // at 0.4 s.
    float f = Note(22 + 2 * i);
    Add(s, {.start = 0.4f + 0.05f * i, .duration = 0.3f, .f0 = f, .f1 = f, .attack = 0.001f,
            .decay = 14, .gain = 0.15f});
  }
  return s;
}

std::vector<float> Pop() {  // a short bubble pop
  std::vector<float> s;
  Add(s, {.duration = 0.09f, .f0 = 300, .f1 = 1200, .attack = 0.001f, .decay = 35});
  return s;
}

}  // namespace

// The && chain stops at the first failed write, so the files after it are not written.
bool WriteSoundEffects(const std::string& dir) {
  const std::string c = dir + "/common/", g = dir + "/527/sfx/";
  return Finish(g + "001.wav", Bump()) && Finish(g + "002.wav", Catch()) &&
         Finish(g + "003.wav", KeyChime()) && Finish(g + "005.wav", Fanfare()) &&
         Finish(g + "006.wav", RollStart(), 0.7f) && Finish(g + "007.wav", Fall()) &&
         Finish(c + "095.wav", Pop()) && Finish(c + "096.wav", Jingle()) &&
         Finish(c + "098.wav", MenuMove(), 0.6f) && Finish(c + "099.wav", MenuChoose(), 0.7f);
}

}  // namespace assetgen
