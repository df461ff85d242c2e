// ogg_vorbisfile.cpp: the desktop's Ogg Vorbis decoder: libvorbisfile over the file's bytes in
// memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/media_data.h"

#include <vorbis/vorbisfile.h>

namespace {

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

}  // namespace

// Every link of a chained stream must have the first link's channels and rate; decoding ends
// where one does not, and a hole in the data (a lost page) is skipped, as a player would.
unsigned char* DecodeOggBytes(const std::vector<unsigned char>& bytes, int maxSeconds, int maxHertz,
                              int* length, int* channels, int* format, int* hertz) {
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
  if (c < 1 || c > 2 || rate < 1 || rate > maxHertz) {
    ov_clear(&vorbis);
    return nullptr;
  }

  const size_t frameBytes = static_cast<size_t>(c) * 2;
  const size_t maxFrames = static_cast<size_t>(maxSeconds) * static_cast<size_t>(rate);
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
