// audio_bench.cpp: how fast sounds load (decode and upload to OpenAL): a one-minute stereo Ogg
// tune and a set of short WAV effects, reported as seconds of audio loaded per second of wall
// time ("audio_s_per_s"). The files are made with sox at start in a scratch folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/audio_device.h"
#include "host/headless_game.h"

namespace {

constexpr double kTuneSeconds = 60.0;
constexpr int kEffects = 16;
constexpr double kEffectSeconds = 0.4;

struct Files {
  std::string dir;
  bool ok = false;
  Files() {
    std::string pattern = "/tmp/gorbulin_audio_bench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir = pattern;
    ok = std::system(("sox -n -r 44100 -c 2 " + dir + "/tune.ogg synth 60 sine 220 sine 330 2>/dev/null").c_str()) == 0;
    for (int i = 0; ok && i < kEffects; ++i) {
      ok = std::system(("sox -n -b 16 -r 22050 -c 1 " + dir + "/fx" + std::to_string(i) +
                        ".wav synth 0.4 sine " + std::to_string(300 + 40 * i) + " 2>/dev/null")
                           .c_str()) == 0;
    }
  }
  ~Files() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

// One host and one device for the whole run; OpenAL mixes into its null driver.
gxtkAudio& Device() {
  static ZuHeadlessGame host;
  static std::unique_ptr<gxtkAudio> device = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);  // before the first OpenAL call
    return std::make_unique<gxtkAudio>();
  }();
  return *device;
}

void BM_LoadOggTune(benchmark::State& state) {
  Files& files = TheFiles();
  if (!files.ok) {
    state.SkipWithError("sox could not make the tune");
    return;
  }
  const String path = FromBytes(files.dir + "/tune.ogg");
  for (auto _ : state) {
    auto sample = Device().LoadSample(path);
    if (sample == nullptr) {
      state.SkipWithError("the tune did not load");
      return;
    }
    benchmark::DoNotOptimize(sample->buffer);
  }
  state.counters["audio_s_per_s"] =
      benchmark::Counter(kTuneSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadOggTune)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWavEffects(benchmark::State& state) {
  Files& files = TheFiles();
  if (!files.ok) {
    state.SkipWithError("sox could not make the effects");
    return;
  }
  std::vector<String> paths;
  for (int i = 0; i < kEffects; ++i) paths.push_back(FromBytes(files.dir + "/fx" + std::to_string(i) + ".wav"));
  for (auto _ : state) {
    for (const String& path : paths) {
      auto sample = Device().LoadSample(path);
      if (sample == nullptr) {
        state.SkipWithError("an effect did not load");
        return;
      }
      benchmark::DoNotOptimize(sample->buffer);
    }
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(
      kEffects * kEffectSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadWavEffects)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
