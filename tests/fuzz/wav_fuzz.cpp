// wav_fuzz.cpp: fuzz target for the WAV reader, through the host's sound decoder with a ".wav"
// name. Whatever it accepts must be a sound the audio device can take: 1 or 2 channels, 1 or
// 2 bytes a sample, a rate in range, at least one frame and no more than ten minutes, all of
// it readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/media_data.h"
#include "tests/fuzz/media_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = mediafuzz::OpenBytes(data, size);
  if (file == nullptr) return 0;
  int length = 0, channels = 0, format = 0, hertz = 0;
  unsigned char* pcm = DecodeAudioFile(file, u"fuzz.wav", &length, &channels, &format, &hertz);
  std::fclose(file);
  if (pcm == nullptr) return 0;
  if (channels < 1 || channels > 2) mediafuzz::Fail("wav", "channel count");
  if (format < 1 || format > 2) mediafuzz::Fail("wav", "sample size");
  if (hertz < 1 || hertz > 192000) mediafuzz::Fail("wav", "rate");
  if (length < 1 || length > 600LL * hertz) mediafuzz::Fail("wav", "length");
  const size_t bytes = static_cast<size_t>(length) * channels * format;
  // The whole block must be readable (AddressSanitizer checks every byte of it).
  unsigned sum = 0;
  for (size_t i = 0; i < bytes; i += 61) sum += pcm[i];
  sum += pcm[bytes - 1];
  std::free(pcm);
  mediafuzz::sink = sum;
  return 0;
}
