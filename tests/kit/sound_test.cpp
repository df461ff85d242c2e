// sound_test.cpp: the kit's sound layer: effect file names, PlaySFX's clamps, pitch, channel
// round robin and its step of the shared random generator, and the tune state and volume.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <set>

#include "audio/audio.h"
#include "host/headless_game.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/random.h"
#include "kit/sound.h"
#include "tests/audio/audio_files.h"

using namespace zolt;

namespace {

// An audio device that records what the kit asks of it. Loading succeeds for the paths in
// `present` only.
class RecordingAudio : public gxtkAudio {
 public:
  struct Call {
    std::string op;
    int channel;
    float value;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  std::vector<std::string> loads;
  std::vector<std::pair<std::string, int>> music;
  std::set<std::string> present;

  std::shared_ptr<gxtkSample> LoadSample(const String& path) override {
    loads.push_back(Narrow(path));
    return present.count(Narrow(path)) ? std::make_shared<gxtkSample>() : nullptr;
  }
  int PlaySample(std::shared_ptr<gxtkSample>, int channel, int flags) override {
    return Record("play", channel, static_cast<float>(flags));
  }
  int StopChannel(int channel) override { return Record("stop", channel, 0); }
  int SetRate(int channel, float rate) override { return Record("rate", channel, rate); }
  int SetVolume(int channel, float volume) override { return Record("volume", channel, volume); }
  int SetPan(int channel, float pan) override { return Record("pan", channel, pan); }
  int PlayMusic(const String& path, int flags) override {
    music.emplace_back(Narrow(path), flags);
    Record("playmusic", 32, static_cast<float>(flags));
    return -1;
  }
  int StopMusic() override { return Record("stopmusic", 32, 0); }
  int PauseMusic() override { return Record("pausemusic", 32, 0); }
  int ResumeMusic() override { return Record("resumemusic", 32, 0); }
  int SetMusicVolume(float volume) override { return Record("musicvolume", 32, volume); }

  // The value of the last call of that kind.
  float Last(const std::string& op) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->op == op) return it->value;
    }
    ADD_FAILURE() << "no call " << op;
    return -99;
  }

 private:
  int Record(const char* op, int channel, float value) {
    calls.push_back({op, channel, value});
    return 0;
  }
};

class KitSound : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = std::make_shared<RecordingAudio>();
    audio::SetAudioDevice(device_);
    ZOLT_GameNum = 527;
    ZOLT_SFX.fill(nullptr);
    ZOLT_LChan = 0;
    ZOLT_LastTune.clear();
    ZOLT_MusicPlaying = 0;
    ZOLT_Set[MusicVolume] = 10;
    ZOLT_Set[EffectsVolume] = 10;
    Seed = 1234;
  }
  void TearDown() override {
    ZOLT_SFX.fill(nullptr);
    PlaySFXObserver = nullptr;
    audio::SetAudioDevice(nullptr);
  }
  // Fills a slot with a sound the recording device accepts.
  void Fill(int slot) { ZOLT_SFX[slot] = std::make_shared<Sound>(); ZOLT_SFX[slot]->sample = std::make_shared<gxtkSample>(); }

  std::shared_ptr<RecordingAudio> device_;
};

// The pitch a random PlaySFX gives from a generator state, by the generator's own formula.
float PitchFrom(uint32_t seed) {
  const uint32_t next = seed * 1664525u + 1013904223u;
  const float r = static_cast<float>(static_cast<double>(next >> 8) / 16777216.0);
  return r * 0.59999996f + 0.7f;
}

TEST_F(KitSound, EffectFileNamesFollowTheNumberAndTheGame) {
  struct Case {
    int slot, number;
    const char* file;  // nullptr: no file is tried
  };
  const Case cases[] = {
      {5, -1, "kestle://data/527/sfx/005.wav"},   {0, -1, "kestle://data/527/sfx/000.wav"},
      {9, -1, "kestle://data/527/sfx/009.wav"},   {10, -1, "kestle://data/527/sfx/010.wav"},
      {45, -1, "kestle://data/527/sfx/045.wav"},  {69, -1, "kestle://data/527/sfx/069.wav"},
      {12, 70, "kestle://data/common/070.wav"},   {99, -1, "kestle://data/common/099.wav"},
      {4, -5, "kestle://data/527/sfx/00-5.wav"},  {3, 120, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    device_->loads.clear();
    if (c.file != nullptr) device_->present = {c.file};
    Fill(c.slot);  // whatever the slot held is replaced
    LoadSFX(c.slot, c.number);
    if (c.file == nullptr) {
      EXPECT_TRUE(device_->loads.empty());
      EXPECT_EQ(ZOLT_SFX[c.slot], nullptr);
    } else {
      EXPECT_EQ(device_->loads, std::vector<std::string>{c.file});
      EXPECT_NE(ZOLT_SFX[c.slot], nullptr);
    }
  }
  device_->present.clear();
  Fill(7);
  LoadSFX(7);  // a missing file empties the slot
  EXPECT_EQ(ZOLT_SFX[7], nullptr);
  LoadSFX(100);  // slots beyond the table are ignored
  LoadSFX(-1);
}

TEST_F(KitSound, EffectsGoRoundRobinInTheirCallOrder) {
  // The game's tests hear every effect through the observer, whether its slot holds a sound.
  static std::vector<int> seen;
  seen.clear();
  PlaySFXObserver = [](int slot) { seen.push_back(slot); };
  Fill(1);
  PlaySFX(1, 1.25f, 0.5f, -0.5f);
  PlaySFX(1, 1.25f, 0.5f, -0.5f);
  using C = RecordingAudio::Call;
  const std::vector<C> expected = {
      {"stop", 1, 0}, {"play", 1, 0}, {"rate", 1, 1.25f}, {"volume", 1, 0.5f}, {"pan", 1, -0.5f},
      {"stop", 2, 0}, {"play", 2, 0}, {"rate", 2, 1.25f}, {"volume", 2, 0.5f}, {"pan", 2, -0.5f}};
  EXPECT_EQ(device_->calls, expected);
  EXPECT_EQ(ZOLT_LChan, 2);

  ZOLT_LChan = 31;
  PlaySFX(1);
  EXPECT_EQ(ZOLT_LChan, 0);
  EXPECT_EQ(device_->calls.back().channel, 0);

  // An empty slot plays nothing and leaves the counter where it was.
  device_->calls.clear();
  PlaySFX(2);
  PlaySFX(150);
  EXPECT_TRUE(device_->calls.empty());
  EXPECT_EQ(ZOLT_LChan, 0);
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 2, 150}));
}

TEST_F(KitSound, ClampsRateVolumePanAndTheEffectsSetting) {
  Fill(1);
  struct Case {
    float rate, volume, pan;
    int effects;
    float wantRate, wantVolume, wantPan;
    int storedEffects;
  };
  const Case cases[] = {
      {5.0f, 1, 0, 10, 3.0f, 0.99f, 0, 10},      {0.1f, 1, 0, 10, 0.4f, 0.99f, 0, 10},
      {1, 2.0f, 0, 10, 1, 0.99f, 0, 10},         {1, -1.0f, 0, 10, 1, 0, 0, 10},
      {1, 0.5f, 3.0f, 10, 1, 0.5f, 1.0f, 10},    {1, 0.5f, -3.0f, 10, 1, 0.5f, -1.0f, 10},
      {1, 1, 0, 5, 1, 0.99f * 5 * 0.1f, 0, 5},   {1, 1, 0, 12, 1, 0.99f, 0, 10},
      {1, 1, 0, -3, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " " << c.volume << " " << c.pan << " " << c.effects);
    ZOLT_Set[EffectsVolume] = c.effects;
    PlaySFX(1, c.rate, c.volume, c.pan);
    EXPECT_FLOAT_EQ(device_->Last("rate"), c.wantRate);
    EXPECT_NEAR(device_->Last("volume"), c.wantVolume, 1e-6);
    EXPECT_FLOAT_EQ(device_->Last("pan"), c.wantPan);
    EXPECT_EQ(ZOLT_Set[EffectsVolume], c.storedEffects);
  }
}

TEST_F(KitSound, RandomPitchTakesOneGeneratorStepForEverySlot) {
  Fill(5);
  Fill(95);
  uint32_t before = Seed;
  PlaySFX(5);
  EXPECT_FLOAT_EQ(device_->Last("rate"), PitchFrom(before));
  EXPECT_GE(device_->Last("rate"), 0.7f);
  EXPECT_LT(device_->Last("rate"), 1.3f);
  EXPECT_EQ(Seed, before * 1664525u + 1013904223u);

  // Slots above 90 sound at their recorded pitch, yet move the generator all the same.
  before = Seed;
  PlaySFX(95);
  EXPECT_FLOAT_EQ(device_->Last("rate"), 1.0f);
  EXPECT_EQ(Seed, before * 1664525u + 1013904223u);

  // So do empty slots, and a call with a rate of its own takes no step.
  before = Seed;
  PlaySFX(40);
  EXPECT_EQ(Seed, before * 1664525u + 1013904223u);
  before = Seed;
  PlaySFX(5, 1.0f);
  EXPECT_EQ(Seed, before);
}

TEST_F(KitSound, TunesPlayFromTheGameFolderAndReplay) {
  ZOLT_Set[MusicVolume] = 7;
  PlayTune(S("raddish"), 1);
  ASSERT_EQ(device_->music.size(), 1u);
  EXPECT_EQ(device_->music[0], (std::pair<std::string, int>{"kestle://data/527/sfx/raddish.ogg", 1}));
  EXPECT_EQ(ZOLT_LastTune, S("raddish"));
  EXPECT_EQ(ZOLT_MusicPlaying, 1);  // set even though the recording device found no file
  EXPECT_FLOAT_EQ(device_->Last("musicvolume"), 7 * 0.0999f);

  device_->calls.clear();
  PlayTune(S("-1"), 0);  // replays the last tune, stopping the playing one first
  ASSERT_EQ(device_->music.size(), 2u);
  EXPECT_EQ(device_->music[1].first, "kestle://data/527/sfx/raddish.ogg");
  EXPECT_EQ(device_->music[1].second, 0);
  ASSERT_GE(device_->calls.size(), 2u);
  EXPECT_EQ(device_->calls[0].op, "stopmusic");
  EXPECT_EQ(device_->calls[1].op, "playmusic");

  device_->calls.clear();
  PlayTune(S(""), 1);
  EXPECT_TRUE(device_->calls.empty());
  EXPECT_EQ(ZOLT_LastTune, S("raddish"));
}

TEST_F(KitSound, MinusOneBeforeAnyTuneIsTakenAsAName) {
  PlayTune(S("-1"), 1);
  ASSERT_EQ(device_->music.size(), 1u);
  EXPECT_EQ(device_->music[0].first, "kestle://data/527/sfx/-1.ogg");
  EXPECT_EQ(ZOLT_LastTune, S("-1"));
  EXPECT_EQ(device_->calls.front().op, "playmusic");  // nothing was playing: no stop first
}

TEST_F(KitSound, TuneStates) {
  PauseTune();
  ResumeTune();
  EXPECT_EQ(ZOLT_MusicPlaying, 0);
  EXPECT_TRUE(device_->calls.empty());

  PlayTune(S("raddish"), 1);
  PauseTune();
  EXPECT_EQ(ZOLT_MusicPlaying, 2);
  EXPECT_EQ(device_->calls.back().op, "pausemusic");
  PauseTune();  // already paused: no second call
  EXPECT_EQ(device_->calls.back().op, "pausemusic");
  ResumeTune();
  EXPECT_EQ(ZOLT_MusicPlaying, 1);
  EXPECT_EQ(device_->calls.back().op, "resumemusic");
  StopTune();
  EXPECT_EQ(ZOLT_MusicPlaying, 0);
  EXPECT_EQ(device_->calls.back().op, "stopmusic");
}

TEST_F(KitSound, TuneVolumeRule) {
  struct Case {
    int setting, stored;
    float volume;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0.0999f}, Case{10, 10, 0.999f}, Case{12, 10, 0.999f},
                        Case{-3, 0, 0}}) {
    SCOPED_TRACE(c.setting);
    ZOLT_Set[MusicVolume] = c.setting;
    ApplyTuneVolume();
    EXPECT_EQ(ZOLT_Set[MusicVolume], c.stored);
    EXPECT_FLOAT_EQ(device_->Last("musicvolume"), c.volume);
  }
}

TEST(KitSoundWithoutDevice, CallsDoNothingButPitchStillStepsTheGenerator) {
  audio::SetAudioDevice(nullptr);
  ZOLT_GameNum = 527;
  LoadSFX(6);
  EXPECT_EQ(ZOLT_SFX[6], nullptr);
  ZOLT_SFX[6] = std::make_shared<Sound>();
  const uint32_t before = Seed;
  PlaySFX(6);
  PlaySFX(98);
  EXPECT_EQ(Seed, (before * 1664525u + 1013904223u) * 1664525u + 1013904223u);
  PlayTune(S("raddish"), 1);
  EXPECT_EQ(ZOLT_MusicPlaying, 1);
  PauseTune();
  ResumeTune();
  StopTune();
  ApplyTuneVolume();
  EXPECT_EQ(ZOLT_MusicPlaying, 0);
  ZOLT_SFX.fill(nullptr);
}

// On the real device (null driver): two plays of one slot sound on consecutive channels.
TEST(KitSoundOnOpenAL, ConsecutiveEffectsBothPlay) {
  audiotest::ScratchDir dir;
  ASSERT_TRUE(audiotest::RunTool("mkdir -p " + (dir / "data/527/sfx") + " && sox -n -b 16 -r 22050 -c 1 " +
                                 (dir / "data/527/sfx/006.wav") + " synth 5 sine 440"));
  ZuHeadlessGame host;
  host.appDirectory = FromBytes(dir.path());
  auto device = std::make_shared<gxtkAudio>();
  audio::SetAudioDevice(device);
  ZOLT_GameNum = 527;
  ZOLT_LChan = 0;
  ZOLT_Set[EffectsVolume] = 10;
  LoadSFX(6);
  ASSERT_NE(ZOLT_SFX[6], nullptr);
  PlaySFX(6, 1.0f, 0.5f, 1.0f);
  PlaySFX(6);
  for (int channel : {1, 2}) {
    ALint state = 0;
    alGetSourcei(device->channels[channel].source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING) << channel;
    EXPECT_EQ(device->ChannelState(channel), 1);
  }
  ALfloat gain = 0;
  alGetSourcef(device->channels[1].source, AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.5f);
  ZOLT_SFX.fill(nullptr);
  audio::SetAudioDevice(nullptr);
}

}  // namespace
