// data_buffer.cpp: byte blocks and their text encodings.
#include "net/data_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/runtime.h"
#include "host/zu_game.h"
#include "net/thread.h"

namespace {

// The number of bytes an access may transfer at address of a block of size bytes.
int Clip(int address, int count, int size) {
  // Returns 0 for a negative address, a non-positive count or an address at or past the end;
  // otherwise it clips the count to what remains. For example, address 6, count 10, size 8 gives
  // 2.
  if (address < 0 || count <= 0 || address >= size) return 0;
  return std::min(count, size - address);
}

// The noreturn attribute lets PeekString end on this call with no return statement after it.
[[noreturn]] void InvalidEncoding(const String& encoding) {
  zuError(u"Invalid string encoding:" + encoding);
}

}  // namespace

// Decodes one-, two- and three-byte sequences into UTF-16 units. A four-byte lead, a stray
// continuation byte or a sequence cut off at the end falls to the byte-by-byte path.
String DecodeUtf8OrBytes(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto continuation = [&](size_t i) { return i < bytes.size() && (byte(i) & 0xC0) == 0x80; };
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned lead = byte(i);
    if (lead < 0x80) {
      out.push_back(static_cast<char16_t>(lead));
      i += 1;
    } else if ((lead & 0xE0) == 0xC0 && continuation(i + 1)) {
      // For example, 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
      out.push_back(static_cast<char16_t>(((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F)));
      i += 2;
    } else if ((lead & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
      // The cast to char16_t drops the lead's top bits. For example, 0xE2 0x82 0xAC gives 0x2000 |
      // 0x80 | 0x2C = 0x20AC.
      out.push_back(static_cast<char16_t>((lead << 12) | ((byte(i + 1) & 0x3F) << 6) |
                                          (byte(i + 2) & 0x3F)));
      i += 3;
    } else {
      // Decoding restarts from the first byte, so characters already decoded are thrown away.
      return FromBytes(bytes);  // one bad sequence: the whole range byte by byte
    }
  }
  return out;
}

// --- ZuDataBuffer ---

ZuDataBuffer::~ZuDataBuffer() { Discard(); }

// A zero-length request still allocates one byte. The buffer then has non-null data, so later _New
// or _Load calls refuse it.
bool ZuDataBuffer::_New(int n, void* bytes) {
  if (data != nullptr) return false;
  n = std::max(n, 0);
  data = static_cast<unsigned char*>(bytes != nullptr ? bytes : std::malloc(std::max(n, 1)));
  length = n;
  return true;
}

bool ZuDataBuffer::_Load(const String& path) {
  if (data != nullptr || ZuGame::_game == nullptr) return false;
  int n = 0;
  std::unique_ptr<unsigned char[]> bytes = ZuGame::_game->LoadData(path, &n);
  if (!bytes || n < 0) return false;
  // Copied into malloc memory because Discard releases with free, while the host hands back an
  // array owned by unique_ptr.
  auto* copy = static_cast<unsigned char*>(std::malloc(std::max(n, 1)));
  std::memcpy(copy, bytes.get(), static_cast<size_t>(n));
  return _New(n, copy);
}

void ZuDataBuffer::_LoadAsync(const String& path, const std::shared_ptr<ZuThread>& thread) {
  // SetResult is called only when the load succeeded and a thread was given.
  if (_Load(ZuThread::Strdup(path)) && thread) thread->SetResult(shared_from_this());
}

void ZuDataBuffer::Discard() {
  // free of null does nothing, so calling Discard twice, or from the destructor after an explicit
  // Discard, is harmless.
  std::free(data);
  data = nullptr;
  length = 0;
}

// --- DataBuffer ---

DataBuffer::DataBuffer(int n, bool /*direct*/) {
  if (!_New(n)) zuError(u"Allocate DataBuffer failed");
}

void DataBuffer::PokeBytes(int address, const std::vector<int>& bytes, int offset, int count) {
  // Both sides are clipped. For example, length 4, address 2, a 3-element vector, offset 0 and
  // count 5 give min(2, 3) = 2 bytes.
  const int n = std::min(Clip(address, count, length), Clip(offset, count, static_cast<int>(bytes.size())));
  for (int i = 0; i < n; ++i) data[address + i] = static_cast<unsigned char>(bytes[offset + i] & 0xFF);
}

void DataBuffer::PeekBytes(int address, std::vector<int>& bytes, int offset, int count) const {
  const int n = std::min(Clip(address, count, length), Clip(offset, count, static_cast<int>(bytes.size())));
  // The signed char cast maps 0x80..0xFF to -128..-1, so 0xFF reads as -1.
  for (int i = 0; i < n; ++i) bytes[offset + i] = static_cast<signed char>(data[address + i]);
}

std::vector<int> DataBuffer::PeekBytes(int address, int count) const {
  // The vector is sized to the clipped count, so the call below fills all of it.
  std::vector<int> bytes(static_cast<size_t>(Clip(address, count, length)));
  PeekBytes(address, bytes, 0, static_cast<int>(bytes.size()));
  return bytes;
}

void DataBuffer::CopyBytes(int address, DataBuffer& dst, int dstAddress, int count) const {
  const int n = std::min(Clip(address, count, length), Clip(dstAddress, count, dst.length));
  // memmove is used because source and destination may be the same buffer; HttpRequest shifts an
  // unfinished header line to the front this way.
  if (n > 0) std::memmove(dst.data + dstAddress, data + address, static_cast<size_t>(n));
}

int DataBuffer::PokeString(int address, const String& text, const String& encoding) {
  std::string bytes;
  if (encoding == u"utf8") {
    bytes = ToUtf8(text);
  } else if (encoding == u"ascii") {
    bytes = EncodeAscii(text);
  } else {
    InvalidEncoding(encoding);
  }
  // Capped at the largest int so the returned length cannot overflow.
  const int full = static_cast<int>(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
  const int n = Clip(address, full, length);
  if (n > 0) std::memcpy(data + address, bytes.data(), static_cast<size_t>(n));
  // The full length is returned even when fewer bytes fit, so a caller can compare it with the
  // room it had.
  return full;
}

String DataBuffer::PeekString(int address, int count, const String& encoding) const {
  const int n = Clip(address, count, length);
  // When nothing is in range, an empty view is used so no pointer is formed at an address outside
  // the block.
  const std::string_view bytes = n > 0 ? std::string_view(reinterpret_cast<const char*>(data) + address,
                                                           static_cast<size_t>(n))
                                       : std::string_view();
  if (encoding == u"utf8") return DecodeUtf8OrBytes(bytes);
  if (encoding == u"ascii") return FromBytes(bytes);
  InvalidEncoding(encoding);
}

String DataBuffer::PeekString(int address, const String& encoding) const {
  // An address outside the block makes the count negative or zero, and Clip then turns it into an
  // empty string.
  return PeekString(address, length - address, encoding);
}

std::string EncodeAscii(const String& text) {
  std::string bytes(text.size(), '?');
  for (size_t i = 0; i < text.size(); ++i) {
    // A character above 0xFF keeps the '?' it was given above.
    if (text[i] <= 0xFF) bytes[i] = static_cast<char>(text[i]);
  }
  return bytes;
}
