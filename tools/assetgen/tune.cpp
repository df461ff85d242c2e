// tune.cpp: the game's tune, a cheerful 64-second loop, synthesised and encoded as Ogg Vorbis.
// Everything is rendered into a circular buffer, so the tails of the last notes ring on over
// the start and the loop joins without a seam.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assetgen.h"
#include "synth.h"

namespace assetgen {
namespace {

constexpr int kBeat = kRate / 2;  // 120 beats per minute
constexpr int kBars = 32;
constexpr int kLength = kBars * 4 * kBeat;

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

struct Chord {
  int root;   // semitones above C
  bool minor;
};

// Two eight-bar sections, A B A B'; the last bar turns back to the first chord.
const Chord kChords[kBars] = {
    {0, false}, {7, false}, {9, true},  {5, false}, {0, false}, {7, false}, {5, false}, {7, false},
    {5, false}, {7, false}, {4, true},  {9, true},  {5, false}, {7, false}, {0, false}, {7, false},
    {0, false}, {7, false}, {9, true},  {5, false}, {0, false}, {7, false}, {5, false}, {7, false},
    {5, false}, {7, false}, {4, true},  {9, true},  {2, true},  {5, false}, {7, false}, {7, false},
};

class Mixer {
 public:
  Mixer() : left(kLength, 0.0f), right(kLength, 0.0f) {}
  std::vector<float> left, right;

  // A pitched note: start and length in samples, pan -1..1.
  void Tone(long start, long length, float freq, Wave wave, float attack, float decay, float gain,
            float pan, float release = 0.02f, float vibrato = 0) {
    long tail = static_cast<long>(release * kRate);
    float gl = gain * std::sqrt(0.5f * (1 - pan)), gr = gain * std::sqrt(0.5f * (1 + pan));
    double phase = 0;
    for (long i = 0; i < length + tail; ++i) {
      float t = static_cast<float>(i) / kRate;
      float f = freq;
      if (vibrato > 0 && t > 0.15f) f *= 1 + vibrato * std::sin(2 * kPi * 5.5f * t);
      phase += f / kRate;
      phase -= std::floor(phase);
      float env = std::min(1.0f, t / attack) * std::exp(-decay * t);
      if (i >= length) env *= 1 - static_cast<float>(i - length) / tail;
      float v = env * Oscillator(wave, static_cast<float>(phase));
      long k = (start + i) % kLength;
      left[k] += v * gl;
      right[k] += v * gr;
    }
  }

  // Drums: a kick, a snare, a closed hat.
  void Kick(long start) {
    double phase = 0;
    for (long i = 0; i < kRate / 4; ++i) {
      float t = static_cast<float>(i) / kRate;
      phase += (45 + 90 * std::exp(-30 * t)) / kRate;
      float v = 0.9f * std::exp(-11 * t) * std::sin(2 * kPi * static_cast<float>(phase));
      Add(start + i, v, v);
    }
  }
  void Snare(long start, unsigned seed) {
    Lcg rng(seed);
    float lp = 0;
    for (long i = 0; i < kRate / 5; ++i) {
      float t = static_cast<float>(i) / kRate;
      float n = rng.Range(-1, 1);
      lp += 0.35f * (n - lp);
      float v = (0.45f * lp * std::exp(-16 * t) +
                 0.25f * std::sin(2 * kPi * 190 * t) * std::exp(-25 * t)) *
                std::min(1.0f, t * 1000);
      Add(start + i, v * 0.95f, v);
    }
  }
  void Hat(long start, unsigned seed, float gain) {
    Lcg rng(seed);
    float lp = 0;
    for (long i = 0; i < kRate / 20; ++i) {
      float t = static_cast<float>(i) / kRate;
      float n = rng.Range(-1, 1);
      lp += 0.5f * (n - lp);
      // High-passed noise with a one-millisecond attack, so that hits do not click.
      float v = gain * (n - lp) * std::exp(-70 * t) * std::min(1.0f, t * 1000);
      Add(start + i, v * 0.8f, v);
    }
  }

 private:
  void Add(long i, float l, float r) {
    long k = i % kLength;
    left[k] += l;
    right[k] += r;
  }
};

// Chord tones as MIDI notes around the given octave base (C of that octave).
std::vector<int> ChordNotes(const Chord& c, int base) {
  return {base + c.root, base + c.root + (c.minor ? 3 : 4), base + c.root + 7};
}

bool InScale(int midi) {
  static const bool kMajor[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
  return kMajor[((midi % 12) + 12) % 12];
}

// One bar of melody from its own seed, so that repeated sections repeat their tune.
void MelodyBar(Mixer& mix, int bar, unsigned seed, int* last) {
  static const int kRhythms[4][8] = {
      {2, 1, 1, 2, 2, 0, 0, 0}, {1, 1, 1, 1, 2, 2, 0, 0}, {3, 1, 2, 2, 0, 0, 0, 0},
      {2, 2, 1, 1, 2, 0, 0, 0}};
  Lcg rng(seed * 7919u + 17u);
  const int* rhythm = kRhythms[rng.Next() % 4 >> 0];
  if (bar % 4 == 3) rhythm = kRhythms[2];  // phrase ends relax
  std::vector<int> tones = ChordNotes(kChords[bar], 72);
  long pos = static_cast<long>(bar) * 4 * kBeat;
  int eighth = 0;
  for (int i = 0; i < 8 && rhythm[i] > 0; ++i) {
    bool strong = eighth % 2 == 0;
    int best = *last;
    if (strong) {  // the nearest chord tone in either octave, moving a little
      int bestDist = 100;
      for (int t : tones) {
        for (int oct = -12; oct <= 12; oct += 12) {
          int cand = t + oct;
          if (cand < 67 || cand > 86) continue;
          int d = std::abs(cand - *last) + static_cast<int>(rng.Next() % 5);
          if (d < bestDist && cand != *last) bestDist = d, best = cand;
        }
      }
    } else {  // a scale step up or down
      int dir = (rng.Next() & 1) ? 1 : -1;
      if (*last > 82) dir = -1;
      if (*last < 70) dir = 1;
      best = *last + dir;
      while (!InScale(best)) best += dir;
    }
    *last = best;
    long len = rhythm[i] * kBeat / 2;
    mix.Tone(pos + eighth * (kBeat / 2), len - kRate / 100, Midi(static_cast<float>(best)),
             Wave::kTriangle, 0.01f, 1.2f, 0.32f, 0.0f, 0.06f, 0.004f);
    mix.Tone(pos + eighth * (kBeat / 2), len - kRate / 100, Midi(best + 12.0f), Wave::kSine,
             0.01f, 3.0f, 0.06f, 0.0f, 0.05f);
    eighth += rhythm[i];
  }
}

void Compose(Mixer& mix) {
  const long half = kBeat / 2, quarter = kBeat / 4;
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& c = kChords[bar];
    long b0 = static_cast<long>(bar) * 4 * kBeat;
    // Bass: a bouncing eighth pattern of root, octave and fifth.
    static const int kBass[8] = {0, 0, 12, 0, 7, 0, 12, 7};
    for (int i = 0; i < 8; ++i) {
      float f = Midi(36.0f + c.root + kBass[i]);
      mix.Tone(b0 + i * half, half - kRate / 60, f, Wave::kTriangle, 0.004f, 3, 0.42f, 0, 0.02f);
      mix.Tone(b0 + i * half, half - kRate / 60, f, Wave::kSaw, 0.004f, 9, 0.1f, 0, 0.02f);
    }
    // Off-beat chord stabs, slightly left.
    for (int beat = 0; beat < 4; ++beat) {
      for (int n : ChordNotes(c, 60)) {
        mix.Tone(b0 + beat * kBeat + half, kBeat / 3, Midi(static_cast<float>(n)), Wave::kSquare,
                 0.003f, 9, 0.07f, -0.35f, 0.03f);
      }
    }
    // Sparkling arpeggio in sixteenths, right, in the second half of each section.
    if (bar % 8 >= 4 || bar >= 24) {
      std::vector<int> tones = ChordNotes(c, 84);
      static const int kArp[4] = {0, 1, 2, 1};
      for (int i = 0; i < 16; ++i) {
        float f = Midi(static_cast<float>(tones[kArp[i % 4]] + (i % 8 >= 4 ? 12 : 0)));
        mix.Tone(b0 + i * quarter, quarter, f, Wave::kSine, 0.002f, 14, 0.07f, 0.45f, 0.03f);
      }
    }
    // Drums: kick on one and three (and the last off-beat), snare on two and four, hats.
    mix.Kick(b0);
    mix.Kick(b0 + 2 * kBeat);
    if (bar % 2 == 1) mix.Kick(b0 + 3 * kBeat + half);
    mix.Snare(b0 + kBeat, 100u + bar);
    mix.Snare(b0 + 3 * kBeat, 200u + bar);
    for (int i = 0; i < 8; ++i) mix.Hat(b0 + i * half, 300u + bar * 8 + i, i % 2 ? 0.12f : 0.2f);
  }
  // Melody: sections A and A repeat their phrases; B' varies its ending.
  static const unsigned kPhrase[kBars / 4] = {1, 2, 3, 4, 1, 2, 3, 5};
  int last = 76;
  for (int bar = 0; bar < kBars; ++bar) {
    MelodyBar(mix, bar, kPhrase[bar / 4] * 16u + bar % 4, &last);
  }
}

// A light echo of the whole mix, taken around the loop so the join stays seamless.
void Echo(Mixer& mix) {
  const long delay = kBeat * 3 / 4;
  std::vector<float> l = mix.left, r = mix.right;
  for (long i = 0; i < kLength; ++i) {
    long j = (i + kLength - delay) % kLength;
    mix.left[i] += 0.18f * r[j];
    mix.right[i] += 0.18f * l[j];
  }
}

bool Encode(const std::string& path, const Mixer& mix) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gorbulin_assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.1f) != 0) {
    std::fprintf(stderr, "gorbulin_assetgen: the Vorbis encoder refused its settings\n");
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Raddish");
  vorbis_comment_add_tag(&vc, "ARTIST", "Gorbulin");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x0527);  // a fixed serial number keeps the file reproducible
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page og;
  bool ok = true;
  auto write = [&](const ogg_page& page) {
    ok = ok && std::fwrite(page.header, 1, page.header_len, f) == static_cast<size_t>(page.header_len);
    ok = ok && std::fwrite(page.body, 1, page.body_len, f) == static_cast<size_t>(page.body_len);
  };
  while (ogg_stream_flush(&os, &og) != 0) write(og);

  const long chunk = 4096;
  long pos = 0;
  bool eos = false;
  while (!eos) {
    long n = std::min(chunk, kLength - pos);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::copy_n(&mix.left[pos], n, buf[0]);
      std::copy_n(&mix.right[pos], n, buf[1]);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          write(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::fprintf(stderr, "gorbulin_assetgen: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

bool WriteTune(const std::string& dir) {
  Mixer mix;
  Compose(mix);
  Echo(mix);
  float peak = 0;
  for (long i = 0; i < kLength; ++i) {
    peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
  }
  if (peak > 0) {
    for (long i = 0; i < kLength; ++i) {
      mix.left[i] *= 0.85f / peak;
      mix.right[i] *= 0.85f / peak;
    }
  }
  return Encode(dir + "/527/sfx/raddish.ogg", mix);
}

}  // namespace assetgen
