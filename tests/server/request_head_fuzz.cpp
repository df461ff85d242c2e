// request_head_fuzz.cpp: libFuzzer target for the score server's request head reader. The input
// is a head as a client may send it. Whatever it holds, reading must not crash, a refusal is a
// status with one line of reason, and an accepted head gives a target that starts with "/" and
// holds only visible ASCII, with a route, and a log text without control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/http_head.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Visible(std::string_view text) {
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  scoreserver::Request request;
  std::string reason;
  const int status = scoreserver::ParseRequestHead(head, request, reason);
  for (unsigned char c : request.logText) Require(c >= 0x20 && c < 0x7f);
  if (status != 0) {
    Require(status == 400 || status == 404 || status == 405 || status == 413 || status == 505);
    Require(!reason.empty() && reason.find('\n') == std::string::npos);
    return 0;
  }
  Require(!request.target.empty() && request.target[0] == '/' && Visible(request.target));
  Require(request.route != scoreserver::Route::kNone);
  const std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
  Require(scoreserver::RouteOf(path) == request.route);
  return 0;
}
