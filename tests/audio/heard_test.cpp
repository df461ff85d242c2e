// heard_test.cpp: sounds really reach the output. OpenAL Soft's wave driver writes what it mixes
// to a file (its own program: the driver is chosen once per process); the device is closed to
// finish the file, which must then hold sound, or silence when nothing played.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/audio.h"
#include "host/headless_game.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/sound.h"
#include "tests/audio/audio_files.h"

using namespace audiotest;

namespace {

class AudioHeard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new ScratchDir();
    std::ofstream(*files_ / "alsoft.conf") << "[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile="
                                           << (*files_ / "captured.wav") << "\n";
    setenv("ALSOFT_CONF", (*files_ / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    const std::string data = *files_ / "data";
    std::filesystem::create_directories(data + "/527/sfx");
    ASSERT_TRUE(RunTool("sox -n -b 16 -r 22050 -c 1 " + data + "/527/sfx/006.wav synth 0.3 sine 440"));
    ASSERT_TRUE(RunTool("sox -n -r 22050 -c 2 " + data + "/527/sfx/raddish.ogg synth 0.3 sine 330"));
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  void SetUp() override {
    host_.appDirectory = FromBytes(files_->path());
    audio::SetAudioDevice(std::make_shared<gxtkAudio>());
    zolt::ZOLT_GameNum = 527;
    zolt::ZOLT_Set[zolt::MusicVolume] = 10;
    zolt::ZOLT_Set[zolt::EffectsVolume] = 10;
  }
  void TearDown() override {
    zolt::ZOLT_SFX.fill(nullptr);
    audio::SetAudioDevice(nullptr);
  }

  // Lets the mixer run, closes the device (which finishes the file) and returns the loudest
  // 16-bit sample value in the captured data.
  int CapturedPeak() {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    zolt::ZOLT_SFX.fill(nullptr);
    audio::SetAudioDevice(nullptr);  // the last reference: the context and device close
    const std::vector<uint8_t> bytes = ReadBytes(*files_ / "captured.wav");
    const auto at = std::search(bytes.begin(), bytes.end(), "data", "data" + 4);
    EXPECT_NE(at, bytes.end()) << "no data chunk in the capture";
    if (at == bytes.end()) return -1;
    int peak = 0;
    size_t samples = 0;
    for (auto p = at + 8; p + 1 < bytes.end(); p += 2, ++samples) {
      const int16_t v = static_cast<int16_t>(p[0] | (p[1] << 8));
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(samples, 1000u) << "the driver captured almost nothing";
    return peak;
  }

  static inline ScratchDir* files_ = nullptr;
  ZuHeadlessGame host_;
};

// The driver dithers: silence reads as a few units at most.
constexpr int kSilence = 50;
constexpr int kSound = 1000;

// An effect played at effects volume 0 leaves the output silent (and so does the device when
// nothing is heard at all).
TEST_F(AudioHeard, AnEffectAtEffectsVolumeZeroIsSilent) {
  zolt::ZOLT_Set[zolt::EffectsVolume] = 0;
  zolt::LoadSFX(6);
  ASSERT_NE(zolt::ZOLT_SFX[6], nullptr);
  zolt::PlaySFX(6);
  EXPECT_LT(CapturedPeak(), kSilence);
}

TEST_F(AudioHeard, AKitEffectIsHeard) {
  zolt::LoadSFX(6);
  ASSERT_NE(zolt::ZOLT_SFX[6], nullptr);
  zolt::PlaySFX(6);
  EXPECT_GT(CapturedPeak(), kSound);
}

TEST_F(AudioHeard, TheTuneIsHeard) {
  zolt::PlayTune(S("raddish"), 1);
  EXPECT_GT(CapturedPeak(), kSound);
}

TEST_F(AudioHeard, TheTuneAtMusicVolumeZeroIsSilent) {
  zolt::ZOLT_Set[zolt::MusicVolume] = 0;
  zolt::PlayTune(S("raddish"), 1);
  EXPECT_LT(CapturedPeak(), kSilence);
}

}  // namespace
