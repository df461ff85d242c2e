// media_data.h: decoding of picture and sound files for the host's loaders.
#pragma once

#include <cstdio>
#include <vector>

#include "host/zu_string.h"

// The largest picture accepted: at most this many pixels a side and in all. The limits are
// checked from the file's header, before any pixel is decoded.
constexpr int kMaxImageSide = 8192;
constexpr long long kMaxImagePixels = 32'000'000;
bool ImageSizeAccepted(int width, int height);

// Decodes a PNG stream with stb_image at the file's own channel count. Returns malloc'ed
// pixels (rows top-down, 8 bits per channel) and width, height and bytes per pixel (1-4), or
// null when the stream is not a PNG file, is larger than the limits above, or cannot be decoded.
unsigned char* DecodeImageFile(FILE* file, int* width, int* height, int* depth);
// The same for a whole file's bytes in memory.
unsigned char* DecodeImageBytes(const unsigned char* bytes, size_t size, int* width, int* height,
                                int* depth);

// Decodes a whole sound file, chosen by the extension of path (".wav" or ".ogg", any case).
// Returns malloc'ed interleaved PCM with the frame count, channels (1, 2), bytes per sample
// (1, 2) and rate, or null when the file is of another kind, malformed or too long.
unsigned char* DecodeAudioFile(FILE* file, const String& path, int* length, int* channels,
                               int* format, int* hertz);

// Decodes a whole Ogg Vorbis stream held in memory into 16-bit interleaved PCM, as
// DecodeAudioFile returns it; null when it is not one, has more than two channels, a rate above
// maxHertz or more than maxSeconds of sound. The desktop decodes with libvorbisfile, the browser
// with stb_vorbis.
unsigned char* DecodeOggBytes(const std::vector<unsigned char>& bytes, int maxSeconds, int maxHertz,
                              int* length, int* channels, int* format, int* hertz);
