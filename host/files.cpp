// files.cpp: resource paths and text codecs (interim version; the host owner completes it).
#include "host/files.h"

#include <unistd.h>

#include <climits>

namespace data {
String FixDataPath(const String& path) {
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
  const auto slash = exe.rfind('/');
  return FromBytes(slash == std::string::npos ? std::string(".") : exe.substr(0, slash));
}

String DecodeText(std::string_view bytes) { return FromBytes(bytes); }
std::string EncodeState(const String& state) { return ToUtf8(state); }
