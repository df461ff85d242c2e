// image_data.cpp: decoding picture files with stb_image for the host's image loader. Only PNG
// files are accepted, and their size is checked before a single pixel is decoded.
#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/media_data.h"

namespace {
// The data folder holds PNG pictures only; any other format stb_image knows (JPEG, TGA, GIF,
// PSD …) is refused by its first bytes, however the file is named.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The largest file read: far beyond any picture of the game, but a bound on what a stray file
// can make the loader hold.
constexpr size_t kMaxFileBytes = 64u << 20;
}  // namespace

bool ImageSizeAccepted(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<long long>(width) * height <= kMaxImagePixels;
}

unsigned char* DecodeImageBytes(const unsigned char* bytes, size_t size, int* width, int* height,
                                int* depth) {
  if (bytes == nullptr || size < sizeof kPngSignature || size > kMaxFileBytes ||
      std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0) {
    return nullptr;
  }
  const int length = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // The header alone tells the size; a picture too large is refused before any allocation.
  if (!stbi_info_from_memory(bytes, length, &w, &h, &channels) || !ImageSizeAccepted(w, h)) {
    return nullptr;
  }
  // 0 asks for the file's own channel count: grey stays 1 byte, grey with alpha 2, and so on.
  // stb_image hands 16-bit files down to 8 bits per channel.
  unsigned char* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 0);
  if (!pixels) return nullptr;
  if (!ImageSizeAccepted(w, h) || channels < 1 || channels > 4) {
    stbi_image_free(pixels);
    return nullptr;
  }
  *width = w;
  *height = h;
  *depth = channels;
  return pixels;
}

unsigned char* DecodeImageFile(FILE* file, int* width, int* height, int* depth) {
  if (!file) return nullptr;
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
    if (bytes.size() + n > kMaxFileBytes) return nullptr;
    bytes.insert(bytes.end(), block, block + n);
  }
  return DecodeImageBytes(bytes.data(), bytes.size(), width, height, depth);
}
