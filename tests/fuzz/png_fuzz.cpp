// png_fuzz.cpp: fuzz target for the picture loader, through the host's image decoder. Whatever
// it accepts must be a PNG file within the size limits, with 1 to 4 bytes a pixel, all of its
// pixels readable; anything else must be refused without decoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/media_data.h"
#include "tests/fuzz/media_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = mediafuzz::OpenBytes(data, size);
  if (file == nullptr) return 0;
  int width = 0, height = 0, depth = 0;
  unsigned char* pixels = DecodeImageFile(file, &width, &height, &depth);
  std::fclose(file);
  if (pixels == nullptr) return 0;
  if (size < 8 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0) mediafuzz::Fail("png", "not a PNG file");
  if (!ImageSizeAccepted(width, height)) mediafuzz::Fail("png", "size beyond the limits");
  if (depth < 1 || depth > 4) mediafuzz::Fail("png", "bytes per pixel");
  const size_t bytes = static_cast<size_t>(width) * height * depth;
  unsigned sum = 0;
  for (size_t i = 0; i < bytes; i += 61) sum += pixels[i];
  sum += pixels[bytes - 1];
  std::free(pixels);
  mediafuzz::sink = sum;
  return 0;
}
