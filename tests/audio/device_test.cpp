// device_test.cpp: the audio device on OpenAL Soft's null driver: start-up, channel states
// checked against OpenAL, looping, parameters, pan, suspend/resume, buffer discarding, music
// and the audio module functions.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio.h"
#include "host/headless_game.h"
#include "tests/audio/audio_files.h"
#include "tests/audio/openal_helpers.h"

using namespace audiotest;

namespace {

// Fixture: the sound files are made once per suite with sox, and each test gets a fresh gxtkAudio
// that is registered as the audio module's device, so device calls and module calls reach the same
// channels.
class AudioDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new ScratchDir();
    const std::string data = *files_ / "data";
    std::filesystem::create_directories(data + "/sfx");
    // blip is 50 ms, so it runs out within a test; hum is 20 s, so it is still playing whenever a
    // test looks at it.
    ASSERT_TRUE(RunTool("sox -n -b 16 -r 22050 -c 1 " + data + "/sfx/blip.wav synth 0.05 sine 880"));
    ASSERT_TRUE(RunTool("sox -n -b 16 -r 22050 -c 1 " + data + "/sfx/hum.wav synth 20 sine 220"));
    // 8-bit unsigned mono at 8000 Hz for 0.1 s gives 800 frames of one byte each, the 800 bytes
    // expected below.
    ASSERT_TRUE(RunTool("sox -n -b 8 -e unsigned-integer -r 8000 -c 1 " + data + "/sfx/MONO8.WAV synth 0.1 sine 440"));
    ASSERT_TRUE(RunTool("sox -n -b 16 -r 11025 -c 2 " + data + "/sfx/stereo.wav synth 0.1 sine 440"));
    ASSERT_TRUE(RunTool("sox -n -r 22050 -c 2 " + data + "/tune.ogg synth 20 sine 330"));
    // jingle is as short as blip, so a piece played without looping ends quickly.
    ASSERT_TRUE(RunTool("sox -n -r 22050 -c 1 " + data + "/jingle.ogg synth 0.05 sine 330"));
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  // appDirectory is the scratch root, so module calls given names like "sfx/blip.wav" find the
  // files under data/.
  void SetUp() override {
    host_.appDirectory = FromBytes(files_->path());
    device_ = std::make_shared<gxtkAudio>();
    audio::SetAudioDevice(device_);
  }
  // The module registration is cleared before the fixture's pointer is reset, so no reference to
  // the device is left for the next test.
  void TearDown() override {
    audio::SetAudioDevice(nullptr);
    device_.reset();
  }

  // Builds a full path under data/, as the device's own LoadSample and PlayMusic take it.
  static String Path(const std::string& name) { return FromBytes(*files_ / ("data/" + name)); }
  // Uses EXPECT, not ASSERT, because gtest's fatal assertions only work in functions returning
  // void; callers ASSERT on the result themselves where it matters.
  std::shared_ptr<gxtkSample> Load(const std::string& name) {
    auto sample = device_->LoadSample(Path(name));
    EXPECT_NE(sample, nullptr) << name;
    return sample;
  }
  // Zero means the channel has not acquired an OpenAL source yet.
  ALuint Source(int channel) { return device_->channels[channel].source; }
  // Asks OpenAL directly, so the result does not depend on the channel's own state field.
  ALint AlState(int channel) { return SourceInt(Source(channel), AL_SOURCE_STATE); }
  // Waits until OpenAL itself reports the channel's source stopped.
  bool RunsOut(int channel) { return WaitUntil([&] { return AlState(channel) == AL_STOPPED; }); }

  // Shared by every test in the suite and created in SetUpTestSuite.
  static inline ScratchDir* files_ = nullptr;
  ZuHeadlessGame host_;
  std::shared_ptr<gxtkAudio> device_;
};

// Only the music channel has a source at start; the other channels get one when first used.
// AL_NONE turns off distance attenuation, so a pan position moves a sound without changing its
// loudness.
TEST_F(AudioDevice, StartsWithAContextNoDistanceFadeAndTheMusicSource) {
  EXPECT_EQ(gxtkAudio::audio, device_.get());
  ASSERT_NE(device_->alcDevice, nullptr);
  ASSERT_NE(device_->alcContext, nullptr);
  EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_NONE);
  EXPECT_NE(Source(gxtkAudio::kMusicChannel), 0u);
  EXPECT_EQ(alIsSource(Source(gxtkAudio::kMusicChannel)), AL_TRUE);
  for (int c = 0; c < gxtkAudio::kMusicChannel; ++c) {
    EXPECT_EQ(Source(c), 0u);
    EXPECT_EQ(device_->channels[c].state, 0);
  }
}

// OGG files are decoded to 16-bit data, so jingle.ogg gives the same buffer as blip.wav.
TEST_F(AudioDevice, LoadsIntoBuffersOfTheRightFormat) {
  struct Case {
    const char* file;
    int bits, channels, hertz, bytes;
  };
  // sox rounds 0.05 s at 22050 Hz and 0.1 s at 11025 Hz up to 1103 frames.
  for (const Case& c : {Case{"sfx/MONO8.WAV", 8, 1, 8000, 800}, Case{"sfx/stereo.wav", 16, 2, 11025, 4412},
                        Case{"sfx/blip.wav", 16, 1, 22050, 2206}, Case{"jingle.ogg", 16, 1, 22050, 2206}}) {
    SCOPED_TRACE(c.file);
    auto sample = Load(c.file);
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(sample->buffer, 0u);
    EXPECT_EQ(BufferInt(sample->buffer, AL_BITS), c.bits);
    EXPECT_EQ(BufferInt(sample->buffer, AL_CHANNELS), c.channels);
    EXPECT_EQ(BufferInt(sample->buffer, AL_FREQUENCY), c.hertz);
    // AL_SIZE is frames times channels times bytes per sample: stereo.wav is 1103 × 2 × 2 = 4412,
    // and MONO8.WAV is 800 × 1 × 1 = 800.
    EXPECT_EQ(BufferInt(sample->buffer, AL_SIZE), c.bytes);
  }
  // Neither name exists in data/sfx, so LoadSample must return nullptr rather than an empty
  // sample.
  EXPECT_EQ(device_->LoadSample(Path("sfx/missing.wav")), nullptr);
  EXPECT_EQ(device_->LoadSample(Path("sfx/blip.mp3")), nullptr);
}

TEST_F(AudioDevice, FinishedChannelReadsStoppedRefusesPauseAndIsSkippedBySuspend) {
  auto blip = Load("sfx/blip.wav");
  // The last argument is the flags; 0 gives a one-shot play, and a return of 0 means success.
  ASSERT_EQ(device_->PlaySample(blip, 3, 0), 0);
  ASSERT_EQ(device_->PlaySample(blip, 4, 0), 0);
  EXPECT_EQ(device_->channels[3].state, 1);
  EXPECT_EQ(SourceInt(Source(3), AL_LOOPING), AL_FALSE);
  ASSERT_TRUE(RunsOut(3));
  ASSERT_TRUE(RunsOut(4));

  // The program's own view still says playing until something asks OpenAL.
  EXPECT_EQ(device_->channels[3].state, 1);
  // The source has already stopped, so pausing sets the state to 0 instead of 2.
  device_->PauseChannel(3);
  EXPECT_EQ(device_->channels[3].state, 0);
  EXPECT_EQ(AlState(3), AL_STOPPED);

  // Suspend leaves a stopped source stopped, and Resume does not restart it.
  device_->Suspend();
  EXPECT_EQ(AlState(4), AL_STOPPED);  // not paused: it had run out
  device_->Resume();
  EXPECT_EQ(AlState(4), AL_STOPPED);
  // ChannelState checks OpenAL and reports 0, although channels[4].state was still 1.
  EXPECT_EQ(device_->ChannelState(4), 0);
}

TEST_F(AudioDevice, LoopingPlaysOnAndReplayRestartsWithTheNewSample) {
  auto blip = Load("sfx/blip.wav");
  auto hum = Load("sfx/hum.wav");
  // Flags 1 sets AL_LOOPING on the source.
  ASSERT_EQ(device_->PlaySample(blip, 7, 1), 0);
  EXPECT_EQ(SourceInt(Source(7), AL_LOOPING), AL_TRUE);
  // Several lengths of the 50 ms sound later it is still going round.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(device_->ChannelState(7), 1);
  EXPECT_EQ(AlState(7), AL_PLAYING);

  // Replaying a busy channel swaps its buffer, clears looping and records the new sample and
  // flags.
  ASSERT_EQ(device_->PlaySample(hum, 7, 0), 0);
  EXPECT_EQ(SourceInt(Source(7), AL_BUFFER), static_cast<ALint>(hum->buffer));
  EXPECT_EQ(SourceInt(Source(7), AL_LOOPING), AL_FALSE);
  EXPECT_EQ(AlState(7), AL_PLAYING);
  EXPECT_EQ(device_->channels[7].sample, hum);
  EXPECT_EQ(device_->channels[7].flags, 0);
}

// The states are 0 stopped, 1 playing and 2 paused, matching AL_STOPPED, AL_PLAYING and AL_PAUSED.
TEST_F(AudioDevice, PauseResumeAndStop) {
  auto hum = Load("sfx/hum.wav");
  device_->PlaySample(hum, 2, 0);
  device_->PauseChannel(2);
  EXPECT_EQ(device_->ChannelState(2), 2);
  EXPECT_EQ(AlState(2), AL_PAUSED);
  device_->ResumeChannel(2);
  EXPECT_EQ(device_->ChannelState(2), 1);
  EXPECT_EQ(AlState(2), AL_PLAYING);
  device_->StopChannel(2);
  EXPECT_EQ(device_->ChannelState(2), 0);
  EXPECT_EQ(AlState(2), AL_STOPPED);
  device_->ResumeChannel(2);  // only a paused channel resumes
  EXPECT_EQ(AlState(2), AL_STOPPED);
  EXPECT_EQ(device_->ChannelState(2), 0);
}

// Channel 5 has never played, yet its volume, rate and pan must reach the source and still hold
// after two plays.
TEST_F(AudioDevice, ParametersSetBeforeTheFirstPlayApplyAndPersist) {
  device_->SetVolume(5, 0.25f);
  device_->SetRate(5, 1.5f);
  device_->SetPan(5, 1.0f);
  ASSERT_NE(Source(5), 0u);  // the setters acquired the source
  auto blip = Load("sfx/blip.wav");
  for (int play = 0; play < 2; ++play) {
    device_->PlaySample(blip, 5, 0);
    EXPECT_FLOAT_EQ(SourceFloat(Source(5), AL_GAIN), 0.25f);
    EXPECT_FLOAT_EQ(SourceFloat(Source(5), AL_PITCH), 1.5f);
    // A pan of 1.0 puts the source at x = sin(1) ≈ 0.841.
    EXPECT_FLOAT_EQ(SourcePosition(Source(5))[0], std::sin(1.0f));
  }
}

// Pan is an angle in radians that places the source at (sin pan, 0, −cos pan): 0 is straight ahead
// at (0, 0, −1), and 1.5707964 ≈ π/2 is hard right at (1, 0, 0).
TEST_F(AudioDevice, PanIsAPositionOnACircle) {
  struct Case {
    float pan, x, z;
  };
  for (const Case& c : {Case{0, 0, -1}, Case{1, std::sin(1.0f), -std::cos(1.0f)},
                        Case{-1, -std::sin(1.0f), -std::cos(1.0f)}, Case{1.5707964f, 1, 0}}) {
    SCOPED_TRACE(c.pan);
    device_->SetPan(9, c.pan);
    const auto p = SourcePosition(Source(9));
    // A 1e-6 tolerance absorbs float rounding in sin and cos.
    EXPECT_NEAR(p[0], c.x, 1e-6);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_NEAR(p[2], c.z, 1e-6);
  }
}

// Suspend pauses every source, the music included, without changing the channel states; Resume
// restarts only channels whose state is 1.
TEST_F(AudioDevice, SuspendAndResumeLeaveAGamePausedChannelPaused) {
  auto hum = Load("sfx/hum.wav");
  device_->PlaySample(hum, 1, 0);
  device_->PlaySample(hum, 2, 0);
  device_->PauseChannel(2);
  // The looping music source must follow the same suspend and resume as the effect channels.
  ASSERT_EQ(device_->PlayMusic(Path("tune.ogg"), 1), 0);

  device_->Suspend();
  EXPECT_EQ(AlState(1), AL_PAUSED);
  EXPECT_EQ(AlState(2), AL_PAUSED);
  EXPECT_EQ(AlState(gxtkAudio::kMusicChannel), AL_PAUSED);
  EXPECT_EQ(device_->channels[1].state, 1);  // the states are untouched
  EXPECT_EQ(device_->channels[2].state, 2);

  device_->Resume();
  EXPECT_EQ(AlState(1), AL_PLAYING);
  EXPECT_EQ(AlState(2), AL_PAUSED);
  EXPECT_EQ(device_->ChannelState(2), 2);
  EXPECT_EQ(AlState(gxtkAudio::kMusicChannel), AL_PLAYING);
}

// Discard moves a buffer name to a pending list, and a later PlaySample flushes that list,
// deleting only buffers no playing source still uses.
TEST_F(AudioDevice, DiscardedBufferIsDeletedOnlyOnceItsSourceHasStopped) {
  auto hum = Load("sfx/hum.wav");
  auto blip = Load("sfx/blip.wav");
  const ALuint name = hum->buffer;
  device_->PlaySample(hum, 1, 0);
  // The sample gives up its name at once, and the name waits in the list.
  hum->Discard();
  EXPECT_EQ(hum->buffer, 0u);
  ASSERT_EQ(DiscardedBuffers(), std::vector<unsigned int>{name});

  device_->PlaySample(blip, 2, 0);  // a flush while source 1 still plays the buffer
  EXPECT_EQ(alIsBuffer(name), AL_TRUE);
  EXPECT_EQ(DiscardedBuffers(), std::vector<unsigned int>{name});

  // Once channel 1 is stopped, its source no longer holds the buffer, so the next flush may delete
  // it.
  device_->StopChannel(1);
  device_->PlaySample(blip, 3, 0);  // the next flush deletes it
  EXPECT_EQ(alIsBuffer(name), AL_FALSE);
  EXPECT_TRUE(DiscardedBuffers().empty());

  // A sample that is let go of queues its buffer the same way.
  ALuint dropped = 0;
  {
    // Destroying the sample at the closing brace queues its buffer just as Discard does.
    auto once = Load("sfx/stereo.wav");
    dropped = once->buffer;
  }
  EXPECT_EQ(DiscardedBuffers(), std::vector<unsigned int>{dropped});
  device_->PlaySample(blip, 4, 0);
  EXPECT_EQ(alIsBuffer(dropped), AL_FALSE);
  EXPECT_TRUE(DiscardedBuffers().empty());
}

// OpenAL may hand the new device the same buffer name the old one used, so the old sample must not
// queue that name.
TEST_F(AudioDevice, SampleOfAClosedDeviceNeverDeletesANewDevicesBuffer) {
  auto old = Load("sfx/blip.wav");
  // The module's reference is dropped first, so the reset below destroys the old device.
  audio::SetAudioDevice(nullptr);
  device_.reset();
  device_ = std::make_shared<gxtkAudio>();
  auto fresh = Load("sfx/blip.wav");
  old.reset();  // its buffer went with the old device; the name may be the fresh one's
  EXPECT_TRUE(DiscardedBuffers().empty());
  // Another load runs, and the fresh sample's buffer must still exist after it.
  Load("sfx/stereo.wav");
  EXPECT_EQ(alIsBuffer(fresh->buffer), AL_TRUE);
}

TEST_F(AudioDevice, ChannelsOutsideTheTableAreIgnored) {
  auto blip = Load("sfx/blip.wav");
  // All three channel numbers lie outside the channel table: PlaySample returns −1, ChannelState
  // returns 0, and the other calls do nothing.
  for (int channel : {-1, 33, 1000}) {
    EXPECT_EQ(device_->PlaySample(blip, channel, 0), -1);
    EXPECT_EQ(device_->ChannelState(channel), 0);
    device_->SetVolume(channel, 0.5f);
    device_->SetPan(channel, 0.5f);
    device_->SetRate(channel, 0.5f);
    device_->PauseChannel(channel);
    device_->ResumeChannel(channel);
    device_->StopChannel(channel);
  }
  // A null sample also returns −1 and leaves the channel stopped.
  EXPECT_EQ(device_->PlaySample(nullptr, 1, 0), -1);
  EXPECT_EQ(device_->channels[1].state, 0);
}

// --- Music ---

TEST_F(AudioDevice, MusicVolumeSetBeforeThePieceAndItsStates) {
  // The volume is set before any piece plays and must carry over onto the music source.
  device_->SetMusicVolume(0.5f);
  ASSERT_EQ(device_->PlayMusic(Path("tune.ogg"), 1), 0);
  const ALuint music = Source(gxtkAudio::kMusicChannel);
  EXPECT_FLOAT_EQ(SourceFloat(music, AL_GAIN), 0.5f);
  EXPECT_EQ(SourceInt(music, AL_LOOPING), AL_TRUE);
  EXPECT_EQ(device_->MusicState(), 1);
  device_->PauseMusic();
  EXPECT_EQ(device_->MusicState(), 2);
  device_->ResumeMusic();
  EXPECT_EQ(device_->MusicState(), 1);
  device_->StopMusic();
  EXPECT_EQ(device_->MusicState(), 0);
  EXPECT_EQ(SourceInt(music, AL_SOURCE_STATE), AL_STOPPED);
}

// A piece that fails to load stops the current one but leaves its sample in the music channel.
TEST_F(AudioDevice, MissingPieceStopsTheOldOneAndReturnsMinusOne) {
  ASSERT_EQ(device_->PlayMusic(Path("tune.ogg"), 1), 0);
  const auto previous = device_->channels[gxtkAudio::kMusicChannel].sample;
  EXPECT_EQ(device_->PlayMusic(Path("nothing.ogg"), 1), -1);
  EXPECT_EQ(device_->MusicState(), 0);
  EXPECT_EQ(AlState(gxtkAudio::kMusicChannel), AL_STOPPED);
  EXPECT_EQ(device_->channels[gxtkAudio::kMusicChannel].sample, previous);
}

// jingle.ogg runs out without looping; pausing the ended piece then gives 0, not 2.
TEST_F(AudioDevice, PauseAfterAPieceEndedLeavesItStopped) {
  ASSERT_EQ(device_->PlayMusic(Path("jingle.ogg"), 0), 0);
  ASSERT_TRUE(RunsOut(gxtkAudio::kMusicChannel));
  device_->PauseMusic();
  EXPECT_EQ(device_->channels[gxtkAudio::kMusicChannel].state, 0);
  device_->ResumeMusic();
  EXPECT_EQ(device_->MusicState(), 0);
  EXPECT_EQ(AlState(gxtkAudio::kMusicChannel), AL_STOPPED);
}

// --- Module functions ---

TEST_F(AudioDevice, ModuleFunctionsMapDataPathsAndReachTheDevice) {
  // The module's LoadSound maps names under data/ and wraps the device sample in a Sound.
  auto sound = audio::LoadSound(S("sfx/blip.wav"));
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->sample, nullptr);
  EXPECT_EQ(audio::LoadSound(S("sfx/missing.wav")), nullptr);

  EXPECT_EQ(audio::PlaySound(sound, 6, 1), 0);
  EXPECT_EQ(audio::ChannelState(6), 1);
  audio::SetChannelVolume(6, 0.3f);
  audio::SetChannelRate(6, 0.8f);
  audio::SetChannelPan(6, -1.0f);
  EXPECT_FLOAT_EQ(SourceFloat(Source(6), AL_GAIN), 0.3f);
  EXPECT_FLOAT_EQ(SourceFloat(Source(6), AL_PITCH), 0.8f);
  EXPECT_FLOAT_EQ(SourcePosition(Source(6))[0], -std::sin(1.0f));
  audio::PauseChannel(6);
  EXPECT_EQ(audio::ChannelState(6), 2);
  audio::ResumeChannel(6);
  audio::StopChannel(6);
  EXPECT_EQ(audio::ChannelState(6), 0);
  // Unlike the device's −1, the module returns 0 for a null or empty Sound and leaves the channel
  // stopped.
  EXPECT_EQ(audio::PlaySound(nullptr, 6, 0), 0);
  EXPECT_EQ(audio::PlaySound(std::make_shared<Sound>(), 6, 0), 0);
  EXPECT_EQ(audio::ChannelState(6), 0);

  EXPECT_EQ(audio::PlayMusic(S("tune.ogg"), 1), 0);
  audio::SetMusicVolume(0.7f);
  EXPECT_FLOAT_EQ(SourceFloat(Source(gxtkAudio::kMusicChannel), AL_GAIN), 0.7f);
  audio::PauseMusic();
  EXPECT_EQ(audio::MusicState(), 2);
  audio::ResumeMusic();
  EXPECT_EQ(audio::MusicState(), 1);
  audio::StopMusic();
  EXPECT_EQ(audio::MusicState(), 0);
  EXPECT_EQ(audio::PlayMusic(S("missing.ogg"), 1), -1);
}

// With no device registered, each call returns a neutral value: nullptr from LoadSound, −1 from
// PlayMusic, and 0 from the rest.
TEST(AudioModule, WithoutADeviceEveryCallReturnsNormally) {
  audio::SetAudioDevice(nullptr);
  EXPECT_EQ(audio::LoadSound(S("sfx/blip.wav")), nullptr);
  EXPECT_EQ(audio::PlaySound(std::make_shared<Sound>(), 1, 0), 0);
  EXPECT_EQ(audio::PlayMusic(S("tune.ogg"), 1), -1);
  EXPECT_EQ(audio::ChannelState(1), 0);
  EXPECT_EQ(audio::MusicState(), 0);
  // The ten control calls each return an int, and their sum is checked against 0.
  EXPECT_EQ(audio::StopChannel(1) + audio::PauseChannel(1) + audio::ResumeChannel(1) +
                audio::SetChannelVolume(1, 1) + audio::SetChannelPan(1, 1) + audio::SetChannelRate(1, 1) +
                audio::StopMusic() + audio::PauseMusic() + audio::ResumeMusic() + audio::SetMusicVolume(1),
            0);
}

}  // namespace
