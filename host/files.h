// files.h: resource paths and the text codecs of the state file.
#pragma once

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
// The directory of the running executable, with "/" separators and no trailing "/".
String ExecutableDirectory();

// Decodes a whole text file: UTF-16 with a byte-order mark, else UTF-8 (a leading UTF-8 mark
// skipped), falling back to one character per byte when the UTF-8 is malformed.
String DecodeText(std::string_view bytes);
// Encodes the state string as written to the state file (UTF-8 up to three bytes, no mark).
std::string EncodeState(const String& state);
