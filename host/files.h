// files.h: resource paths, whole-file reading, the state file's codecs and its safe writing,
// and handing a web address to the desktop's browser.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/zu_string.h"

namespace data {
// Maps an asset name into the resource scheme: "common/x.png" -> "kestle://data/common/x.png";
// paths with a scheme, "./..." and "/..." pass unchanged.
String FixDataPath(const String& path);
}  // namespace data

// Maps the resource scheme to disk paths below appDir: "kestle://data/x" -> appDir/data/x,
// "kestle://internal/x" -> appDir/internal/x, "kestle://external/x" -> appDir/external/x; any
// other "kestle:" path gives the empty string; paths without the scheme pass unchanged.
String MapResourcePath(const String& path, const String& appDir);
// The directory of the running executable, with "/" separators and no trailing "/";
// "." when the operating system cannot tell.
String ExecutableDirectory();

// Decodes a whole text file: UTF-16 with a byte-order mark, else UTF-8 (a leading UTF-8 mark
// skipped), falling back to one character per byte when the UTF-8 is malformed.
String DecodeText(std::string_view bytes);
// Encodes the state string as written to the state file (UTF-8 up to three bytes, no mark).
std::string EncodeState(const String& state);

// Reads the rest of an open stream in blocks of 4096 bytes, until a short read.
std::string ReadWholeStream(FILE* file);

// The file-system calls a save makes, one operation each, so that a test can watch their order
// or make one of them fail. Each returns what its POSIX call returns and sets errno the same
// way; System() forwards to POSIX.
class SaveFileOps {
 public:
  virtual ~SaveFileOps() = default;
  virtual int Open(const std::string& path, int flags, int mode);
  virtual long Write(int fd, const void* data, size_t size);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);
  static SaveFileOps& System();
};

// The one temporary file a save of path writes first: path + ".tmp", in the same directory.
std::string TemporaryPathFor(const std::string& path);

// Replaces the file at path with bytes without ever leaving a partial file behind: the bytes
// go to the fixed temporary file beside it (replacing one a crash may have left), which is
// flushed to disk and then renamed over path; on any failure the temporary file is removed.
// So at most one temporary file ever exists, whenever the process dies. Returns 0, -1 when the
// file cannot be created or put in place, -2 when fewer bytes could be written or flushed than
// given; on failure *reason (if given) says why, and the previous file is left as it was.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                          std::string* reason = nullptr, SaveFileOps& ops = SaveFileOps::System());

// Starts "xdg-open url" (the url narrowed to 8-bit characters) without waiting for it; the
// child is reaped in the background so it leaves no zombie. Returns false when it could not
// be started.
bool LaunchUrl(const String& url);
