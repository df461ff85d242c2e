// media_fuzz_support.h: shared pieces of the picture and sound fuzz targets: the bytes handed
// to the host's decoders as an open file, the way the host's loaders hand them a file on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mediafuzz {

// Where the targets put a sum of the decoded bytes, so that reading them is never optimised out.
inline volatile unsigned sink = 0;

[[noreturn]] inline void Fail(const char* target, const char* what) {
  std::fprintf(stderr, "%s fuzz: %s\n", target, what);
  std::abort();
}

// A read-only stream over the input; an empty input is a stream already at its end.
inline FILE* OpenBytes(const uint8_t* data, size_t size) {
  static const uint8_t kNothing = 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(size ? data : &kNothing), size ? size : 1, "rb");
  if (file != nullptr && size == 0) std::fgetc(file);
  return file;
}

}  // namespace mediafuzz
