// audio_files.h: helpers shared by the audio and kit sound tests: a scratch folder, sound files
// made with sox/oggenc or byte by byte, and the decoder called on a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/media_data.h"

namespace audiotest {

// A folder below /tmp that is removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = "/tmp/gorbulin_audio_XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs a shell command (sox, oggenc) and reports whether it succeeded.
inline bool RunTool(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// --- Building RIFF files byte by byte ---

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// A chunk with the given declared length and body (the body may be shorter or longer).
inline void PutChunk(std::vector<uint8_t>& out, const char* tag, uint32_t declared,
                     const std::vector<uint8_t>& body, bool pad = true) {
  PutTag(out, tag);
  Put32(out, declared);
  out.insert(out.end(), body.begin(), body.end());
  if (pad && (body.size() & 1) != 0) out.push_back(0);
}

inline std::vector<uint8_t> FmtBody(uint16_t audioFormat, uint16_t channels, uint32_t hertz,
                                    uint16_t bits, size_t extra = 0) {
  std::vector<uint8_t> body;
  Put16(body, audioFormat);
  Put16(body, channels);
  Put32(body, hertz);
  Put32(body, hertz * channels * (bits / 8));
  Put16(body, static_cast<uint16_t>(channels * (bits / 8)));
  Put16(body, bits);
  body.resize(body.size() + extra, 0);
  return body;
}

// RIFF/WAVE header followed by the given chunks (RIFF size filled in).
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, static_cast<uint32_t>(chunks.size() + 4));
  PutTag(out, "WAVE");
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// A 16-bit mono PCM file with `frames` frames of a ramp at 22050 Hz.
inline std::vector<uint8_t> SimpleWav(uint32_t frames) {
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", 16, FmtBody(1, 1, 22050, 16));
  std::vector<uint8_t> pcm;
  for (uint32_t i = 0; i < frames; ++i) Put16(pcm, static_cast<uint16_t>(i * 97));
  PutChunk(chunks, "data", static_cast<uint32_t>(pcm.size()), pcm);
  return Riff(chunks);
}

// --- Decoding ---

struct Decoded {
  unsigned char* pcm = nullptr;
  int length = 0, channels = 0, format = 0, hertz = 0;
  Decoded() = default;
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  ~Decoded() { std::free(pcm); }
};

// Decodes a file on disk; `name` decides the reader (its extension), the bytes come from `path`.
inline void DecodePath(const std::string& path, const std::string& name, Decoded* out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr) << path;
  out->pcm = DecodeAudioFile(file, FromBytes(name), &out->length, &out->channels, &out->format,
                             &out->hertz);
  std::fclose(file);
}

// Decodes bytes held in memory as if they were a file of the given name.
inline unsigned char* DecodeBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                                  Decoded* out) {
  std::vector<uint8_t> copy = bytes;
  if (copy.empty()) copy.push_back(0);  // fmemopen needs a non-empty buffer
  FILE* file = fmemopen(copy.data(), bytes.empty() ? 1 : bytes.size(), "rb");
  if (file == nullptr) return nullptr;
  if (bytes.empty()) std::fgetc(file);  // an empty file: start at its end
  out->pcm = DecodeAudioFile(file, FromBytes(name), &out->length, &out->channels, &out->format,
                             &out->hertz);
  std::fclose(file);
  return out->pcm;
}

}  // namespace audiotest
