// audio_data.cpp: decoding of sound files into interleaved PCM: the RIFF WAV reader and the
// Ogg Vorbis reader (libvorbisfile, over the file's bytes in memory). Both check every length
// against what the file really holds.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/media_data.h"

#include <vorbis/vorbisfile.h>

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

// The file's bytes as libvorbisfile reads them: a position over a block in memory.
struct OggBytes {
  const std::vector<unsigned char>* bytes;
  size_t position;
};

size_t OggRead(void* out, size_t size, size_t count, void* source) {
  auto* in = static_cast<OggBytes*>(source);
  if (size == 0) return 0;
  const size_t left = in->bytes->size() - in->position;
  const size_t items = std::min(count, left / size);
  if (items == 0) return 0;  // also an empty file, whose bytes have no address
  std::memcpy(out, in->bytes->data() + in->position, items * size);
  in->position += items * size;
  return items;
}

// Decodes the whole stream into 16-bit interleaved PCM. Every link of a chained stream must have
// the first link's channels and rate; decoding ends where one does not, and a hole in the data
// (a lost page) is skipped, as a player would.
unsigned char* DecodeOgg(FILE* file, int* length, int* channels, int* format, int* hertz) {
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
    if (bytes.size() + n > kMaxOggBytes) return nullptr;
    bytes.insert(bytes.end(), block, block + n);
  }
  OggBytes source{&bytes, 0};
  // The stream is read once from start to end, so it is opened as one that cannot seek: the
  // library then reads the pages in order and never searches the file for the links of a
  // chained stream (a search whose error paths leak in libvorbisfile 1.3.7).
  const ov_callbacks callbacks{OggRead, nullptr, nullptr, nullptr};
  OggVorbis_File vorbis;
  if (ov_open_callbacks(&source, &vorbis, nullptr, 0, callbacks) != 0) return nullptr;
  const vorbis_info* info = ov_info(&vorbis, -1);
  const int c = info ? info->channels : 0;
  const long rate = info ? info->rate : 0;
  if (c < 1 || c > 2 || rate < 1 || rate > kMaxHertz) {
    ov_clear(&vorbis);
    return nullptr;
  }

  const size_t frameBytes = static_cast<size_t>(c) * 2;
  const size_t maxFrames = static_cast<size_t>(kMaxSeconds) * static_cast<size_t>(rate);
  // Start with room for 4096 frames and double whenever less than that is left, so one read
  // (at most 4096 bytes asked for) always fits.
  size_t capacity = 4096 * frameBytes;
  size_t used = 0;
  auto* pcm = static_cast<unsigned char*>(std::malloc(capacity));
  for (;;) {
    if (pcm == nullptr) break;
    int link = 0;
    const long got = ov_read(&vorbis, reinterpret_cast<char*>(pcm + used),
                             static_cast<int>(std::min<size_t>(capacity - used, 4096)),
                             0 /* little-endian */, 2 /* 16-bit */, 1 /* signed */, &link);
    if (got == OV_HOLE) continue;
    if (got <= 0) break;
    const vorbis_info* linkInfo = ov_info(&vorbis, link);
    if (linkInfo == nullptr || linkInfo->channels != c || linkInfo->rate != rate) break;
    used += static_cast<size_t>(got);
    if (used / frameBytes > maxFrames) {
      std::free(pcm);
      pcm = nullptr;
      break;
    }
    if (capacity - used < 4096 * frameBytes) {
      capacity *= 2;
      auto* grown = static_cast<unsigned char*>(std::realloc(pcm, capacity));
      if (grown == nullptr) std::free(pcm);
      pcm = grown;
    }
  }
  ov_clear(&vorbis);
  const size_t frames = used / frameBytes;
  if (pcm == nullptr || frames == 0) {
    std::free(pcm);
    return nullptr;
  }
  *length = static_cast<int>(frames);
  *channels = c;
  *format = 2;
  *hertz = static_cast<int>(rate);
  return pcm;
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
