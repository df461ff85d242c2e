// score_requests.cpp: writes score request paths for load tests of gorbulin-scores, one per
// line, built by the shared protocol module exactly as the game builds them.
//   score_requests raise COUNT   every request raises a best score (5000 players in turn)
//   score_requests same COUNT    1000 players sending the same scores over and over
//   score_requests new COUNT [FIRST]   every request a new player, numbered from FIRST (default 0;
//                                      ids far from those of score_scale's fill)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/score_protocol.h"

namespace sp = scoreprotocol;

int main(int argc, char** argv) {
  const std::string mode = argc >= 3 ? argv[1] : "";
  const long count = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  const long first = argc == 4 && mode == "new" ? std::strtol(argv[3], nullptr, 10) : 0;
  if ((mode != "raise" && mode != "same" && mode != "new") || count <= 0 || first < 0 || first > 99999999999 ||
      argc > (mode == "new" ? 4 : 3)) {
    std::fprintf(stderr, "usage: score_requests raise|same COUNT | new COUNT [FIRST]\n");
    return 2;
  }
  const sp::KeyTable key = sp::MakeKeyTable(sp::kGorbulinKeyword, sp::kGorbulinGame);
  const long players = mode == "raise" ? 5000 : mode == "new" ? count : 1000;
  for (long k = 0; k < count; ++k) {
    const long player = k % players + first;
    // "raise": a player's next request comes 5000 lines later with one point more.
    const int score = static_cast<int>(mode == "raise" ? 1 + k / players : 100 + player % 100);
    sp::Payload payload;
    char id[18];
    std::snprintf(id, sizeof id, mode == "new" ? "20269%012ld" : "20260101%09ld", player);
    payload.identity = id;
    payload.name = "Bench " + std::to_string(player);
    payload.name.resize(sp::kNameLength, ' ');
    payload.game = sp::kGorbulinGame;
    payload.scores = {{score, 50 * (score / 243 + 1)}, {0, 0}, {score / 2, 50 * (score / 243 + 1)}};
    std::printf("/%s%s\n", sp::RequestPrefix(sp::kGorbulinGame).c_str(),
                sp::EncodePlaceholders(sp::Scramble(key, sp::BuildPayload(payload))).c_str());
  }
  return 0;
}
