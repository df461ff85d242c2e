// files.cpp: resource paths, whole-file reading, the state file's codecs and its safe writing,
// and the browser launcher.
#include "host/files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

// --- Resource paths ---

namespace data {
String FixDataPath(const String& path) {
  // A scheme ("kestle://", "http://", a drive letter "c:/") is recognised by its first "/"
  // directly following the first ":/".
  const auto scheme = path.find(u":/");
  if (scheme != String::npos && path.find(u'/') == scheme + 1) return path;
  if (path.starts_with(u"./") || path.starts_with(u"/")) return path;
  return S("kestle://data/") + path;
}
}  // namespace data

String MapResourcePath(const String& path, const String& appDir) {
  if (!path.starts_with(u"kestle:")) return path;
  if (path.starts_with(u"kestle://data/")) return appDir + S("/data/") + path.substr(14);
  if (path.starts_with(u"kestle://internal/")) return appDir + S("/internal/") + path.substr(18);
  if (path.starts_with(u"kestle://external/")) return appDir + S("/external/") + path.substr(18);
  return String();
}

String ExecutableDirectory() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return S(".");
  std::string exe(buffer, static_cast<size_t>(n));
  for (char& c : exe) {
    if (c == '\\') c = '/';
  }
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return S(".");
  if (slash == 0) return String();  // executable in "/": the directory is the root itself
  // The path is the file system's own bytes, whatever they are (an emoji, a Latin-1 name):
  // kept losslessly so that OpenFile hands exactly these bytes back to the system.
  return FromPathBytes(exe.substr(0, slash));
}

// --- Text codecs ---

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Strict decoding of up to three-byte UTF-8; false on any malformed or cut-off sequence.
bool DecodeUtf8(std::string_view bytes, String& out) {
  out.clear();
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      i += 1;
    } else if ((lead & 0xE0) == 0xC0) {
      if (i + 1 >= bytes.size()) return false;
      const unsigned char b1 = static_cast<unsigned char>(bytes[i + 1]);
      if (!IsContinuation(b1)) return false;
      out.push_back(static_cast<char16_t>(((lead & 0x1F) << 6) | (b1 & 0x3F)));
      i += 2;
    } else if ((lead & 0xF0) == 0xE0) {
      if (i + 2 >= bytes.size()) return false;
      const unsigned char b1 = static_cast<unsigned char>(bytes[i + 1]);
      const unsigned char b2 = static_cast<unsigned char>(bytes[i + 2]);
      if (!IsContinuation(b1) || !IsContinuation(b2)) return false;
      out.push_back(static_cast<char16_t>(((lead & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
      i += 3;
    } else {
      return false;  // a stray continuation byte or a four-byte lead
    }
  }
  return true;
}

String DecodeUtf16(std::string_view bytes, bool bigEndian) {
  String out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    const unsigned lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    out.push_back(static_cast<char16_t>((hi << 8) | lo));
  }
  return out;
}
}  // namespace

String DecodeText(std::string_view bytes) {
  if (bytes.empty()) return String();
  if (bytes.size() >= 2) {
    const unsigned char b0 = static_cast<unsigned char>(bytes[0]);
    const unsigned char b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFE && b1 == 0xFF) return DecodeUtf16(bytes.substr(2), true);
    if (b0 == 0xFF && b1 == 0xFE) return DecodeUtf16(bytes.substr(2), false);
  }
  if (bytes.size() > 2 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  String text;
  if (DecodeUtf8(bytes, text)) return text;
  return FromBytes(bytes);
}

std::string EncodeState(const String& state) { return ToUtf8(state); }

// --- Whole files ---

std::string ReadWholeStream(FILE* file) {
  std::string bytes;
  char block[4096];
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, file);
    bytes.append(block, n);
    if (n < sizeof block) break;
  }
  return bytes;
}

// --- Saving ---

int SaveFileOps::Open(const std::string& path, int flags, int mode) {
  return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
}
long SaveFileOps::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int SaveFileOps::Sync(int fd) { return ::fsync(fd); }
int SaveFileOps::Close(int fd) { return ::close(fd); }
int SaveFileOps::Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str());
}
int SaveFileOps::Unlink(const std::string& path) { return ::unlink(path.c_str()); }
SaveFileOps& SaveFileOps::System() {
  static SaveFileOps system;
  return system;
}

std::string TemporaryPathFor(const std::string& path) { return path + ".tmp"; }

namespace {
// Writes everything, retrying after interruptions and partial writes; the count written.
size_t WriteFully(SaveFileOps& ops, int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const long n = ops.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// "what path: the system's reason", from errno (or `fallback` when the call set none).
std::string Reason(const char* what, const std::string& path, int error, const char* fallback) {
  return std::string(what) + " " + path + ": " + (error != 0 ? std::strerror(error) : fallback);
}
}  // namespace

int ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* reason,
                          SaveFileOps& ops) {
  const std::string temp = TemporaryPathFor(path);
  auto fail = [&](int code, std::string why) {
    if (reason) *reason = std::move(why);
    return code;
  };
  // O_TRUNC takes over a temporary file a crash left behind; O_NOFOLLOW refuses to write
  // through a link planted in its place.
  errno = 0;
  const int fd = ops.Open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail(-1, Reason("cannot create", temp, errno, "unknown error"));
  // Keep the previous file's permissions (a left-over temporary file may have others).
  struct stat previous;
  if (::stat(path.c_str(), &previous) == 0) fchmod(fd, previous.st_mode & 07777);

  errno = 0;
  const bool written = WriteFully(ops, fd, bytes) == bytes.size();
  if (!written || ops.Sync(fd) != 0) {
    const int error = errno;
    ops.Close(fd);
    ops.Unlink(temp);
    return fail(-2, Reason(written ? "cannot flush" : "cannot write", temp, error, "short write"));
  }
  errno = 0;
  if (ops.Close(fd) != 0) {
    const int error = errno;
    ops.Unlink(temp);
    return fail(-2, Reason("cannot write", temp, error, "close failed"));
  }
  errno = 0;
  if (ops.Rename(temp, path) != 0) {
    const int error = errno;
    ops.Unlink(temp);
    return fail(-1, Reason("cannot replace", path, error, "rename failed"));
  }
  // Make the rename itself durable.
  const int dir = ops.Open(DirectoryOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    ops.Sync(dir);
    ops.Close(dir);
  }
  return 0;
}

// --- Browser ---

bool LaunchUrl(const String& url) {
  std::string arg = Narrow(url);
  // A NUL would silently cut the argument; such an address cannot be meant.
  if (arg.find('\0') != std::string::npos) return false;
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  // The browser launcher may take a while; reap it on a side thread so the game never waits.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
