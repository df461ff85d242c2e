// audio_data.cpp: decoding of sound files into interleaved PCM: the RIFF WAV reader, and the
// reading of Ogg Vorbis files for the platform's Vorbis decoder. Both check every length against
// what the file really holds.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/media_data.h"

namespace {

// Longest sound accepted, in seconds: a corrupt or hostile file costs bounded time and memory.
constexpr int kMaxSeconds = 600;
// Highest sample rate accepted, in Hz; beyond it the length cap would mean nothing.
constexpr int kMaxHertz = 192000;

// --- WAV ---

// The largest WAV file read: the longest sound at the highest rate in 16-bit stereo, with room
// for other chunks. Anything bigger is refused before it is read into memory.
constexpr size_t kMaxWavBytes = static_cast<size_t>(kMaxSeconds) * kMaxHertz * 4 + (1u << 20);

// The rest of the file, or false when it is larger than any sound accepted.
bool ReadRest(FILE* file, std::vector<unsigned char>* bytes) {
  unsigned char block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
    if (bytes->size() + n > kMaxWavBytes) return false;
    bytes->insert(bytes->end(), block, block + n);
  }
  return true;
}

uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool IsTag(const unsigned char* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Whether a chunk header could start at pos: a printable tag and a length that fits the file.
bool PlausibleChunk(const std::vector<unsigned char>& bytes, size_t pos) {
  if (pos + 8 > bytes.size()) return false;
  for (size_t i = pos; i < pos + 4; ++i) {
    if (bytes[i] < 0x20 || bytes[i] > 0x7e) return false;
  }
  return U32(&bytes[pos + 4]) <= bytes.size() - pos - 8;
}

// Reads a RIFF WAVE file of integer PCM, 8 or 16 bits, mono or stereo. Chunks are walked in
// order; a chunk that claims more bytes than the file has ends the read with null.
unsigned char* DecodeWav(FILE* file, int* length, int* channels, int* format, int* hertz) {
  std::vector<unsigned char> bytes;
  if (!ReadRest(file, &bytes)) return nullptr;
  const size_t size = bytes.size();
  if (size < 12 || !IsTag(&bytes[0], "RIFF") || !IsTag(&bytes[8], "WAVE")) return nullptr;

  bool haveFormat = false;
  int channelCount = 0;
  int bytesPerSample = 0;
  int rate = 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    const unsigned char* header = &bytes[pos];
    const size_t chunkLength = U32(header + 4);
    const size_t body = pos + 8;
    if (chunkLength > size - body) return nullptr;

    if (IsTag(header, "fmt ")) {
      // 16 bytes of PCM format; WAVEFORMATEX and longer forms add bytes that are skipped.
      if (chunkLength < 16) return nullptr;
      const unsigned char* fmt = &bytes[body];
      const int audioFormat = U16(fmt);
      channelCount = U16(fmt + 2);
      rate = static_cast<int>(U32(fmt + 4) & 0x7fffffff);
      const int bits = U16(fmt + 14);
      if (audioFormat != 1) return nullptr;  // integer PCM only
      if (channelCount < 1 || channelCount > 2) return nullptr;
      if (bits != 8 && bits != 16) return nullptr;
      if (rate < 1 || rate > kMaxHertz) return nullptr;
      bytesPerSample = bits >> 3;
      haveFormat = true;
    } else if (IsTag(header, "data")) {
      if (!haveFormat) return nullptr;
      const size_t frameBytes = static_cast<size_t>(bytesPerSample) * channelCount;
      const size_t frames = chunkLength / frameBytes;
      if (frames == 0 || frames > static_cast<size_t>(kMaxSeconds) * rate) return nullptr;
      auto* pcm = static_cast<unsigned char*>(std::malloc(frames * frameBytes));
      if (pcm == nullptr) return nullptr;
      std::memcpy(pcm, &bytes[body], frames * frameBytes);
      *length = static_cast<int>(frames);
      *channels = channelCount;
      *format = bytesPerSample;
      *hertz = rate;
      return pcm;
    }

    // RIFF pads an odd-sized chunk to an even length. Some writers leave the pad byte out; the
    // unpadded position is taken only when the padded one plainly holds no chunk header.
    size_t next = body + chunkLength;
    if ((chunkLength & 1) != 0 &&
        (PlausibleChunk(bytes, next + 1) || !PlausibleChunk(bytes, next))) {
      ++next;
    }
    pos = next;
  }
  return nullptr;
}

// --- Ogg Vorbis ---

// The largest Ogg file read: ten minutes of stereo at a very high bit rate (500 kbit/s), with
// room to spare. Anything bigger is refused before it is read into memory.
constexpr size_t kMaxOggBytes = 64u << 20;

unsigned char* DecodeOgg(FILE* file, int* length, int* channels, int* format, int* hertz) {
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
    if (bytes.size() + n > kMaxOggBytes) return nullptr;
    bytes.insert(bytes.end(), block, block + n);
  }
  return DecodeOggBytes(bytes, kMaxSeconds, kMaxHertz, length, channels, format, hertz);
}

bool EndsWith(const String& path, const char* ext) {
  const size_t n = std::strlen(ext);
  if (path.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char16_t ch = path[path.size() - n + i];
    const char16_t lower = (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
    if (lower != static_cast<char16_t>(ext[i])) return false;
  }
  return true;
}

}  // namespace

unsigned char* DecodeAudioFile(FILE* file, const String& path, int* length, int* channels,
                               int* format, int* hertz) {
  if (file == nullptr) return nullptr;
  // The kind is told by the name alone, in any case.
  if (EndsWith(path, ".wav")) return DecodeWav(file, length, channels, format, hertz);
  if (EndsWith(path, ".ogg")) return DecodeOgg(file, length, channels, format, hertz);
  return nullptr;
}
