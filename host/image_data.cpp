// image_data.cpp: decoding picture files with stb_image for the host's image loader.
#include <stb/stb_image.h>

#include <cstdlib>

#include "host/media_data.h"

unsigned char* DecodeImageFile(FILE* file, int* width, int* height, int* depth) {
  if (!file) return nullptr;
  int w = 0, h = 0, channels = 0;
  // 0 asks for the file's own channel count: grey stays 1 byte, grey with alpha 2, and so on.
  // stb_image hands 16-bit files down to 8 bits per channel.
  unsigned char* pixels = stbi_load_from_file(file, &w, &h, &channels, 0);
  if (!pixels) return nullptr;
  if (w <= 0 || h <= 0 || channels < 1 || channels > 4) {
    stbi_image_free(pixels);
    return nullptr;
  }
  *width = w;
  *height = h;
  *depth = channels;
  return pixels;
}
