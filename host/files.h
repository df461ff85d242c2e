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

// Replaces the file at path with bytes without ever leaving a partial file behind: the bytes
// go to a temporary file in the same directory, which is flushed to disk and then renamed
// over path. Returns 0, -1 when the file cannot be created or put in place, -2 when fewer
// bytes could be written than given. On failure the previous file is left as it was.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Starts "xdg-open url" (the url narrowed to 8-bit characters) without waiting for it; the
// child is reaped in the background so it leaves no zombie. Returns false when it could not
// be started.
bool LaunchUrl(const String& url);
