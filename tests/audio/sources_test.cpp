// sources_test.cpp: channel source take-over on a device limited to four OpenAL sources (its
// own program, since OpenAL Soft reads its configuration once per process).
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/audio.h"
#include "host/headless_game.h"
#include "tests/audio/audio_files.h"
#include "tests/audio/openal_helpers.h"

using namespace audiotest;

namespace {

class AudioFewSources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new ScratchDir();
    std::ofstream(*files_ / "alsoft.conf") << "[general]\ndrivers=null\nsources=4\n";
    // Before the first OpenAL call of the process.
    setenv("ALSOFT_CONF", (*files_ / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_TRUE(RunTool("sox -n -b 16 -r 22050 -c 1 " + (*files_ / "blip.wav") + " synth 0.05 sine 880"));
    ASSERT_TRUE(RunTool("sox -n -b 16 -r 22050 -c 1 " + (*files_ / "hum.wav") + " synth 20 sine 220"));
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }
  void SetUp() override { device_ = std::make_shared<gxtkAudio>(); }

  std::shared_ptr<gxtkSample> Load(const std::string& name) {
    return device_->LoadSample(FromBytes(*files_ / name));
  }
  ALuint Source(int channel) { return device_->channels[channel].source; }

  static inline ScratchDir* files_ = nullptr;
  ZuHeadlessGame host_;
  std::shared_ptr<gxtkAudio> device_;
};

TEST_F(AudioFewSources, FinishedEffectChannelsAreTakenOverLowestFirst) {
  auto blip = Load("blip.wav");
  auto hum = Load("hum.wav");
  ASSERT_NE(blip, nullptr);
  ASSERT_NE(hum, nullptr);
  const ALuint music = Source(gxtkAudio::kMusicChannel);
  ASSERT_NE(music, 0u);

  // Three sources are left after the music's: channels 0, 1 and 2 get new ones.
  ASSERT_EQ(device_->PlaySample(hum, 0, 0), 0);
  ASSERT_EQ(device_->PlaySample(blip, 2, 0), 0);
  ASSERT_EQ(device_->PlaySample(blip, 1, 0), 0);
  device_->SetVolume(1, 0.2f);
  const ALuint second = Source(1);
  const ALuint third = Source(2);
  ASSERT_TRUE(WaitUntil([&] {
    return device_->ChannelState(1) == 0 && device_->ChannelState(2) == 0;
  }));

  // Channel 1 is the lowest finished channel; channel 0 still plays and keeps its source.
  ASSERT_EQ(device_->PlaySample(hum, 5, 0), 0);
  EXPECT_EQ(Source(5), second);
  EXPECT_EQ(Source(1), 0u);
  EXPECT_NE(Source(0), 0u);
  // The source comes with this channel's own volume, not channel 1's 0.2.
  EXPECT_FLOAT_EQ(SourceFloat(second, AL_GAIN), 1.0f);

  ASSERT_EQ(device_->PlaySample(hum, 6, 0), 0);
  EXPECT_EQ(Source(6), third);

  // Nothing has finished now, and the idle music channel's source is never taken.
  EXPECT_EQ(device_->MusicState(), 0);
  EXPECT_EQ(device_->PlaySample(hum, 7, 0), -1);
  EXPECT_EQ(device_->channels[7].state, 0);
  EXPECT_EQ(device_->channels[7].sample, nullptr);
  EXPECT_EQ(Source(gxtkAudio::kMusicChannel), music);
  device_->SetVolume(8, 0.5f);  // no source to set it on: ignored
  EXPECT_EQ(Source(8), 0u);

  // A paused channel keeps its source; a stopped one gives it up.
  device_->PauseChannel(5);
  device_->StopChannel(0);
  const ALuint first = Source(0);
  ASSERT_EQ(device_->PlaySample(blip, 7, 0), 0);
  EXPECT_EQ(Source(7), first);
  EXPECT_EQ(Source(5), second);
}

}  // namespace
