// profile_replay_test.cpp: replays deterministic random and mutated state files through the
// profile fuzz target's entry point, which aborts on any inconsistency it finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "host/zu_string.h"
#include "kit/modes.h"
#include "kit/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace zolt;

void Feed(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A saved profile with every group filled, as the state file holds it.
std::string ValidStateFile() {
  ZOLT_GameNum = 527;
  for (int e = 0; e <= 200; ++e) ZOLT_Set[e] = e * 13 - 50;
  ZOLT_Set[ProfileGame] = 527;
  ZOLT_Set[StatsOverlay] = 1;
  const std::string name = "Fuzzy Tester";
  for (size_t i = 0; i < name.size(); ++i) ZOLT_Username[i] = name[i] - 32;
  ZOLT_UserIDA = 20250101;
  ZOLT_UserIDB = 123456789;
  for (int m = 0; m < 10000; ++m) ZOLT_Score[m] = m * 31 - 777;
  return ToUtf8(ProfileText());
}

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : rng_() % n; }

  std::string RandomBytes(size_t length) {
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(Below(256));
    return bytes;
  }

  // Field-like noise behind a valid header: digits, signs, blanks, bars and stray bytes.
  std::string FieldSoup(size_t length) {
    static const std::string kAlphabet = "0123456789999999||||--+  \t\xC3\xA9\xFF";
    std::string bytes = "ZOLT_v2.0|";
    for (size_t i = 0; i < length; ++i) bytes += kAlphabet[Below(kAlphabet.size())];
    return bytes;
  }

  std::string Mutate(std::string bytes) {
    const int edits = 1 + static_cast<int>(Below(6));
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
      const size_t at = Below(static_cast<uint32_t>(bytes.size()));
      switch (Below(7)) {
        case 0: bytes[at] = static_cast<char>(Below(256)); break;
        case 1: bytes[at] = static_cast<char>('0' + Below(10)); break;
        case 2: bytes.insert(at, 1, '|'); break;
        case 3: bytes.erase(at, 1 + Below(64)); break;
        case 4: bytes.insert(at, std::string(1 + Below(80), '9')); break;
        case 5: bytes.resize(at); break;
        case 6: bytes.insert(at, "-2147483648"); break;
      }
    }
    return bytes;
  }

 private:
  std::mt19937 rng_;
};

TEST(ProfileFuzz, ReplaysRandomAndMutatedInputs) {
  const std::string valid = ValidStateFile();

  // The unmutated file loads completely through the entry point.
  Feed(valid);
  EXPECT_EQ(MyName(), u"Fuzzy Tester ");
  EXPECT_EQ(ZOLT_UserIDB, 123456789);
  EXPECT_EQ(ZOLT_Score[9999], 9999 * 31 - 777);

  Mutator mutator(20261212);
  for (int i = 0; i < 800; ++i) Feed(mutator.RandomBytes(mutator.Below(96)));
  for (int i = 0; i < 600; ++i) Feed(mutator.FieldSoup(mutator.Below(4000)));
  for (int i = 0; i < 800; ++i) Feed(mutator.Mutate(valid));
  // Byte-order marks and other encodings in front of a valid profile.
  for (const char* prefix : {"\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE", "\xC3"}) {
    Feed(prefix + valid);
  }
  // A huge single field and a file of nothing but bars.
  Feed("ZOLT_v2.0|" + std::string(1 << 20, '7'));
  Feed(std::string(1 << 16, '|'));
}

}  // namespace
