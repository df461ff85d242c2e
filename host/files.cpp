// files.cpp: SKELETON - replaced by the host implementation.
#include "host/files.h"

namespace data {
String FixDataPath(const String& path) { return path; }
}  // namespace data
String DecodeText(std::string_view bytes) { return FromBytes(bytes); }
std::string EncodeState(const String& state) { return ToUtf8(state); }
