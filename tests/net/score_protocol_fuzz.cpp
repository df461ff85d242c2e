// score_protocol_fuzz.cpp: fuzz target for the two readers of outside data in the score
// exchange: the game's reading of a reply and the server's reading of a request. Whatever the
// bytes, a reply gives clean names of at most 13 characters, and a request that is accepted
// builds back into a payload that reads the same.
//
// tools/fuzz.sh score_protocol SECONDS searches with it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "net/score_protocol.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "score protocol fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scoreprotocol;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (const auto tables = ReadReply(bytes, 3)) {
    if (tables->size() != 3) Fail("reply table count");
    for (const OnlineTable& table : *tables) {
      for (const OnlineEntry& entry : table) {
        if (entry.name.size() > static_cast<std::size_t>(kNameLength)) Fail("long name");
        for (unsigned char c : entry.name) {
          if (c < 32 || c == 127) Fail("control character in a name");
        }
      }
    }
  }

  if (const auto payload = ReadRequest(bytes, kGorbulinKeyword)) {
    if (payload->identity.size() != static_cast<std::size_t>(kIdentityLength) ||
        payload->name.size() != static_cast<std::size_t>(kNameLength)) {
      Fail("payload field lengths");
    }
    if (ParsePayload(BuildPayload(*payload)) != payload) Fail("payload does not rebuild");
  }
  return 0;
}
