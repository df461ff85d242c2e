// data_buffer.h: fixed-size byte blocks with clipped access and "utf8"/"ascii" text
// conversion, the unit of socket I/O. Main thread, except while a socket operation holds a
// buffer: then only that operation's worker touches its bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/zu_string.h"

class ZuThread;

// Owns its bytes (C allocator) and frees them when discarded or destroyed.
class ZuDataBuffer : public std::enable_shared_from_this<ZuDataBuffer> {
 public:
  ZuDataBuffer() = default;
  virtual ~ZuDataBuffer();
  ZuDataBuffer(const ZuDataBuffer&) = delete;
  ZuDataBuffer& operator=(const ZuDataBuffer&) = delete;

  // Fails when the buffer already has data; otherwise takes ownership of data (allocated with
  // malloc), or allocates length bytes when data is null. A negative length counts as 0.
  bool _New(int length, void* data = nullptr);
  // Reads a whole file through the host when the buffer has no data; true if data was loaded.
  bool _Load(const String& path);
  // The same for a worker thread (on its own copy of the path); a buffer that loaded becomes
  // the thread's result.
  void _LoadAsync(const String& path, const std::shared_ptr<ZuThread>& thread);
  // Frees the bytes; the buffer is then empty.
  void Discard();

  int Length() const { return length; }
  unsigned char* Data() { return data; }
  const unsigned char* Data() const { return data; }

 protected:
  unsigned char* data = nullptr;
  int length = 0;  // bytes
};

// Every access is clipped to the buffer: a negative address or offset, or a count reaching past
// an end, transfers fewer bytes (possibly none); nothing is ever read or written outside it.
class DataBuffer : public ZuDataBuffer {
 public:
  DataBuffer() = default;
  // length bytes, uninitialised; direct has no effect.
  explicit DataBuffer(int length, bool direct = false);

  void PokeBytes(int address, const std::vector<int>& bytes, int offset, int count);
  // Bytes as signed values -128..127.
  void PeekBytes(int address, std::vector<int>& bytes, int offset, int count) const;
  std::vector<int> PeekBytes(int address, int count) const;
  // Copies like memmove, so source and destination may overlap within one buffer.
  void CopyBytes(int address, DataBuffer& dst, int dstAddress, int count) const;
  // Writes as much of the encoded text as fits at address and returns the full encoded length.
  // An encoding other than "utf8" or "ascii" is the runtime error "Invalid string encoding:"
  // followed by its name.
  int PokeString(int address, const String& text, const String& encoding);
  // Decodes count bytes at address. A "utf8" range with any invalid or cut sequence is taken
  // byte by byte (characters 0..255) as a whole.
  String PeekString(int address, int count, const String& encoding) const;
  String PeekString(int address, const String& encoding) const;
};

// The decoding rule of PeekString on bytes outside a buffer: "utf8" with the all-or-nothing
// fall-back to one character per byte.
String DecodeUtf8OrBytes(std::string_view bytes);

// The "ascii" encoding: one byte per character, characters 0..255 as themselves and every
// character above one byte as "?". Never the low byte: U+010A must not become a line feed.
std::string EncodeAscii(const String& text);
