// profile_fuzz.cpp: fuzz target for the profile loader. Arbitrary state-file bytes are decoded
// the way the host decodes the state file, loaded, and the loaded profile is checked: values
// within their ranges, and saving then loading again reproduces it exactly.
//
// tools/fuzz.sh profile SECONDS searches with it; the dictionary gives the header and the field
// separator, which random search rarely finds. fuzz_profile_replay_test also feeds it
// deterministic random and mutated state files as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/app.h"
#include "host/files.h"
#include "host/headless_game.h"
#include "kit/controls.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/profile.h"

namespace {

using namespace zolt;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "profile fuzz: %s\n", what);
  std::abort();
}

void Require(bool condition, const char* what) {
  if (!condition) Fail(what);
}

void ResetProfile() {
  ZOLT_Set.fill(0);
  ZOLT_Username.fill(0);
  ZOLT_Score.fill(0);
  ZOLT_UserIDA = 0;
  ZOLT_UserIDB = 0;
  ZOLT_DebugMode = 0;
  ZOLT_ScreenshotMode = 0;
  ZOLT_GameNum = 527;
}

void CheckLoadedProfile() {
  for (int c : ZOLT_Username) Require(c >= 0 && c <= 94, "name character out of range");
  Require(MyName().size() == 13, "name is not 13 characters");
  Require(ZOLT_Set[StatsOverlay] == 0 || ZOLT_Set[StatsOverlay] == 1, "statistics setting");
  Require(ZOLT_DebugMode == ZOLT_Set[StatsOverlay], "statistics overlay not taken over");
  Require(ZOLT_Set[ScreenshotSetting] == 0 && ZOLT_ScreenshotMode == 0, "screenshot mode");
  Require(ZOLT_Set[Overscan] >= 0 && ZOLT_Set[Overscan] <= (isOuya ? 10 : 0), "overscan");
}

// Whatever was loaded must survive a save and a load unchanged.
void CheckRoundTrip() {
  ZOLT_Set[ProfileGame] = ZOLT_GameNum;  // as Save does
  const auto settings = ZOLT_Set;
  const auto name = ZOLT_Username;
  const auto scores = ZOLT_Score;
  const int idA = ZOLT_UserIDA, idB = ZOLT_UserIDB;
  const String text = ProfileText();
  ResetProfile();
  LoadProfileText(text);
  for (int e = 0; e <= 200; ++e) Require(ZOLT_Set[e] == settings[e], "setting changed on reload");
  Require(ZOLT_Username == name, "name changed on reload");
  Require(ZOLT_Score == scores, "scores changed on reload");
  // A zero date makes a new identity on every load (a host without a clock reports zeros).
  if (idA != 0) Require(ZOLT_UserIDA == idA && ZOLT_UserIDB == idB, "identity changed on reload");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // New identities need the host's clock and date.
  static ZuHeadlessGame host;
  app::_game = &host;
  ResetProfile();
  const String text = DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  LoadProfileText(text);
  CheckLoadedProfile();
  // Without the header nothing was read; the full save and reload would only slow the search.
  if (text.starts_with(u"ZOLT_v2.0|")) CheckRoundTrip();
  return 0;
}
