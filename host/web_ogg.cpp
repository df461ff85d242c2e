// web_ogg.cpp: the browser's Ogg Vorbis decoder: stb_vorbis (Debian's libstb-dev header, compiled
// here into the WebAssembly module) over the file's bytes in memory.
#include <climits>
#include <cstdlib>
#include <vector>

#include "host/media_data.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace {

// Where each link of a chained stream starts: at the stream's start and at every later page
// that begins a logical stream (header flag 2). stb_vorbis reads one link and would read on into
// the next one's headers, so each link gets a decoder over its own bytes. Pages are walked by
// their headers; where that fails (damaged data) the rest counts as part of the link at hand.
std::vector<size_t> LinkStarts(const std::vector<unsigned char>& bytes) {
  std::vector<size_t> starts{0};
  size_t at = 0;
  while (at + 27 <= bytes.size()) {
    const unsigned char* page = bytes.data() + at;
    if (page[0] != 'O' || page[1] != 'g' || page[2] != 'g' || page[3] != 'S') break;
    const size_t segments = page[26];
    if (at + 27 + segments > bytes.size()) break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += page[27 + i];
    if (at > 0 && (page[5] & 0x02) != 0) starts.push_back(at);
    at += 27 + segments + body;
  }
  return starts;
}

}  // namespace

// A chained stream plays its links one after another, as libvorbisfile plays them on the
// desktop. Decoding ends at a link of another channel count or rate, or where the data goes
// bad, as a player would stop there.
unsigned char* DecodeOggBytes(const std::vector<unsigned char>& bytes, int maxSeconds, int maxHertz,
                              int* length, int* channels, int* format, int* hertz) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  int c = 0;
  long rate = 0;
  size_t frameBytes = 0, maxFrames = 0;
  constexpr size_t kChunkFrames = 4096;
  size_t capacity = 0;  // frames
  size_t frames = 0;
  short* pcm = nullptr;
  bool tooLong = false;
  const std::vector<size_t> starts = LinkStarts(bytes);
  for (size_t link = 0; link < starts.size() && !tooLong; ++link) {
    const size_t from = starts[link];
    const size_t to = link + 1 < starts.size() ? starts[link + 1] : bytes.size();
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data() + from, static_cast<int>(to - from), &error, nullptr);
    if (vorbis == nullptr) break;
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (c == 0) {
      c = info.channels;
      rate = static_cast<long>(info.sample_rate);
      if (c < 1 || c > 2 || rate < 1 || rate > maxHertz) {
        stb_vorbis_close(vorbis);
        return nullptr;
      }
      frameBytes = static_cast<size_t>(c) * 2;
      maxFrames = static_cast<size_t>(maxSeconds) * static_cast<size_t>(rate);
    } else if (info.channels != c || static_cast<long>(info.sample_rate) != rate) {
      stb_vorbis_close(vorbis);
      break;
    }
    for (;;) {
      if (capacity - frames < kChunkFrames) {
        capacity = capacity == 0 ? kChunkFrames * 2 : capacity * 2;
        auto* grown = static_cast<short*>(std::realloc(pcm, capacity * frameBytes));
        if (grown == nullptr) {
          tooLong = true;  // out of memory: nothing is kept
          break;
        }
        pcm = grown;
      }
      const int got = stb_vorbis_get_samples_short_interleaved(vorbis, c, pcm + frames * c,
                                                               static_cast<int>(kChunkFrames) * c);
      if (got <= 0) break;
      frames += static_cast<size_t>(got);
      if (frames > maxFrames) {
        tooLong = true;
        break;
      }
    }
    stb_vorbis_close(vorbis);
  }
  if (tooLong || pcm == nullptr || frames == 0) {
    std::free(pcm);
    return nullptr;
  }
  *length = static_cast<int>(frames);
  *channels = c;
  *format = 2;
  *hertz = static_cast<int>(rate);
  return reinterpret_cast<unsigned char*>(pcm);
}
