// no_device_test.cpp: a machine where no OpenAL device opens (its own program: the driver list
// is read once per process). Start-up says so and every later call returns normally.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/audio.h"
#include "host/headless_game.h"
#include "tests/audio/audio_files.h"

using namespace audiotest;

namespace {

TEST(AudioNoDevice, StartUpReportsItAndEveryCallReturnsNormally) {
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);  // before the first OpenAL call
  ScratchDir dir;
  ASSERT_TRUE(RunTool("sox -n -b 16 -r 22050 -c 1 " + (dir / "blip.wav") + " synth 0.05 sine 880"));
  ZuHeadlessGame host;

  ::testing::internal::CaptureStdout();
  auto device = std::make_shared<gxtkAudio>();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "OpenAl error: alcOpenDevice failed\n");
  EXPECT_EQ(device->alcDevice, nullptr);
  EXPECT_EQ(device->alcContext, nullptr);

  // The file is still read, so the kit's slots fill as usual; the sound just has no buffer.
  auto sample = device->LoadSample(FromBytes(dir / "blip.wav"));
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->buffer, 0u);
  EXPECT_EQ(device->PlaySample(sample, 1, 0), -1);
  EXPECT_EQ(device->ChannelState(1), 0);
  device->SetVolume(1, 0.5f);
  device->SetPan(1, 0.5f);
  device->SetRate(1, 0.5f);
  device->PauseChannel(1);
  device->ResumeChannel(1);
  device->StopChannel(1);
  device->Suspend();
  device->Resume();
  EXPECT_EQ(device->PlayMusic(FromBytes(dir / "blip.wav"), 1), -1);
  EXPECT_EQ(device->MusicState(), 0);
  EXPECT_EQ(device->SetMusicVolume(0.5f), 0);
  sample.reset();
  EXPECT_TRUE(DiscardedBuffers().empty());
}

}  // namespace
