// profile.cpp: the profile's saved text and its checks, loading with per-group fallback to
// defaults, the new-player identity, and entering finished games into the score tables.
#include "kit/profile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "kit/controls.h"
#include "kit/frame.h"
#include "kit/modes.h"
#include "kit/online.h"
#include "kit/random.h"
#include "kit/scores.h"

namespace zolt {
namespace {

constexpr std::u16string_view kHeader = u"ZOLT_v2.0";
constexpr int kSavedSettings = 201;  // entries 0..200
constexpr int kNameEntries = 16;
constexpr int kScoreEntries = 10000;
constexpr int kBlock = 32;  // score entries per block check
constexpr int kFieldChars = 63;
constexpr int kNameMax = 94;  // '~' - 32
constexpr int kScoreRows = kScoreEntries / kRowLength;

// Field positions in the saved text.
constexpr int kSettingsField = 1;
constexpr int kCheckAField = 202;
constexpr int kNameField = 203;
constexpr int kIdAField = 219;
constexpr int kIdBField = 220;
constexpr int kCheckBField = 221;
constexpr int kScoreField = 222;

// The moduli are keyed to the game number so that another kit game's profile fails the checks.
// The sums run in 64 bits: stored values may be anything in the int range.
long long CheckModulus() { return ZOLT_GameNum + 1000LL; }
long long BlockModulus() { return ZOLT_GameNum * 23LL + 1237; }

// Truncating remainder; a zero modulus (a game number no game uses) leaves the sum as it is
// rather than dividing by zero.
long long Rem(long long sum, long long modulus) { return modulus == 0 ? sum : sum % modulus; }

long long BlockStep(long long sum, int entry) {
  return Rem(entry + 1LL + ZOLT_Score[entry] + ZOLT_GameNum + sum, BlockModulus());
}

// Adds without signed overflow: the result wraps like the 32-bit ints the stored identity and
// counters were made with.
int WrappingAdd(int a, long long b) { return static_cast<int>(static_cast<uint32_t>(a + b)); }

// A float score to an int, truncated toward zero; NaN gives 0 and out-of-range values clamp.
int TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

// The last two digits of a date part (7 -> 7, 2026 -> 26).
int TwoDigits(int value) { return value >= 0 ? value % 100 : 0; }

bool IsBlank(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Splits at "|". Fields after the last one the profile uses are never read, so the split stops
// there and a huge input costs no more than a full profile.
std::vector<std::u16string_view> SplitFields(std::u16string_view text) {
  std::vector<std::u16string_view> fields;
  fields.reserve(kProfileFieldCount);
  size_t start = 0;
  while (fields.size() < static_cast<size_t>(kProfileFieldCount)) {
    const size_t bar = text.find(u'|', start);
    if (bar == std::u16string_view::npos) {
      fields.push_back(text.substr(start));
      break;
    }
    fields.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return fields;
}

// Appends the decimal form of a value and its "|".
void AppendField(String& text, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (const char* c = digits; c < end; ++c) text.push_back(static_cast<char16_t>(*c));
  text.push_back(u'|');
}

String LastChars(const String& text, size_t count) {
  return text.size() > count ? text.substr(text.size() - count) : text;
}

}  // namespace

int SetDefaults() {
  ZOLT_Set[MusicVolume] = 7;
  ZOLT_Set[EffectsVolume] = 7;
  ZOLT_Set[InvertLeftY] = 1;
  ZOLT_Set[InvertRightY] = 1;
  ZOLT_Set[Overscan] = 0;
  ZOLT_Set[StatsOverlay] = 0;
  return 0;
}

// --- Saved text ---

int ProfileFieldValue(std::u16string_view field) {
  field = field.substr(0, std::min<size_t>(field.size(), kFieldChars));
  auto byteAt = [&field](size_t i) { return static_cast<unsigned>(field[i] & 0xFF); };
  size_t i = 0;
  while (i < field.size() && IsBlank(byteAt(i))) ++i;
  bool negative = false;
  if (i < field.size() && (byteAt(i) == '+' || byteAt(i) == '-')) {
    negative = byteAt(i) == '-';
    ++i;
  }
  // Accumulates in 64 bits and stops growing just past the int range, so 63 digits cannot
  // overflow; the result is then clamped.
  constexpr long long kLimit = 2147483648LL;
  long long value = 0;
  for (; i < field.size() && byteAt(i) >= '0' && byteAt(i) <= '9'; ++i) {
    value = std::min(value * 10 + (byteAt(i) - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

String ProfileText() {
  String text;
  // At most 11 characters and a "|" per field, plus the header: one allocation.
  text.reserve(kProfileFieldCount * 12 + kHeader.size());
  text.append(kHeader);
  text.push_back(u'|');

  long long sum = 0;
  for (int e = 0; e < kSavedSettings; ++e) {
    AppendField(text, ZOLT_Set[e]);
    sum = Rem(sum + ZOLT_Set[e], CheckModulus());
  }
  AppendField(text, sum);

  sum = 0;
  for (int u = 0; u < kNameEntries; ++u) {
    AppendField(text, ZOLT_Username[u]);
    sum = Rem(sum + ZOLT_Username[u], CheckModulus());
  }
  AppendField(text, ZOLT_UserIDA);
  sum = Rem(sum + ZOLT_UserIDA, CheckModulus());
  AppendField(text, ZOLT_UserIDB);
  sum = Rem(sum + ZOLT_UserIDB, CheckModulus());
  AppendField(text, sum);

  sum = 0;
  for (int m = 0; m < kScoreEntries; ++m) {
    AppendField(text, ZOLT_Score[m]);
    sum = BlockStep(sum, m);
    if (m % kBlock == kBlock - 1) {
      AppendField(text, sum);
      sum = 0;
    }
  }
  return text;
}

void LoadProfileText(const String& text) {
  // A fresh profile unless the text proves otherwise.
  SetDefaults();
  ZOLT_UserIDA = 0;
  NewUser();

  const std::vector<std::u16string_view> fields = SplitFields(text);
  const int n = static_cast<int>(fields.size());
  auto value = [&fields](int f) { return ProfileFieldValue(fields[f]); };
  if (fields[0] != kHeader) return;

  // Settings and check A. Kept aside first so that another game's profile leaves no trace.
  const std::array<int, 256> settingsBefore = ZOLT_Set;
  long long sum = 0;
  for (int f = kSettingsField; f < kSettingsField + kSavedSettings && f < n; ++f) {
    ZOLT_Set[f - kSettingsField] = value(f);
    sum = Rem(sum + ZOLT_Set[f - kSettingsField], CheckModulus());
  }
  if (n > kCheckAField && value(kCheckAField) != sum) SetDefaults();
  if (ZOLT_Set[ProfileGame] != ZOLT_GameNum) {
    ZOLT_Set = settingsBefore;
    SetDefaults();
    return;
  }

  // Name, identity and check B.
  sum = 0;
  for (int f = kNameField; f < kNameField + kNameEntries && f < n; ++f) {
    ZOLT_Username[f - kNameField] = value(f);
    sum = Rem(sum + ZOLT_Username[f - kNameField], CheckModulus());
  }
  if (n > kIdAField) {
    ZOLT_UserIDA = value(kIdAField);
    sum = Rem(sum + ZOLT_UserIDA, CheckModulus());
  }
  if (n > kIdBField) {
    ZOLT_UserIDB = value(kIdBField);
    sum = Rem(sum + ZOLT_UserIDB, CheckModulus());
  }
  if (n > kCheckBField && value(kCheckBField) != sum) {
    ZOLT_UserIDA = 0;
    ZOLT_UserIDB = 0;
    NewUser();
  } else if (ZOLT_UserIDA == 0) {
    NewUser();
  }
  // Name characters are printable ASCII; anything else (a forged or damaged file) becomes a
  // space so that the name screens and the score exchange only ever see what they can show.
  for (int& c : ZOLT_Username) {
    if (c < 0 || c > kNameMax) c = 0;
  }

  // Settings fixed at start-up. Overscan only exists on a television console; elsewhere it
  // is off, and on one it is kept within its range.
  ZOLT_Set[Overscan] = isOuya ? std::clamp(ZOLT_Set[Overscan], 0, 10) : 0;
  if (ZOLT_Set[StatsOverlay] != 1) ZOLT_Set[StatsOverlay] = 0;
  ZOLT_DebugMode = ZOLT_Set[StatsOverlay];
  ZOLT_Set[ScreenshotSetting] = 0;
  ZOLT_ScreenshotMode = 0;

  // Scores, block by block: a block whose check fails is cleared.
  int f = kScoreField;
  sum = 0;
  for (int m = 0; m < kScoreEntries; ++m) {
    if (f < n) ZOLT_Score[m] = value(f);
    sum = BlockStep(sum, m);
    if (m % kBlock == kBlock - 1 && f + 1 < n) {
      if (value(f + 1) != sum) {
        std::fill(ZOLT_Score.begin() + (m - (kBlock - 1)), ZOLT_Score.begin() + (m + 1), 0);
      }
      f += 2;
      sum = 0;
    } else {
      ++f;
    }
  }
}

int Save() {
  ZOLT_Set[ProfileGame] = ZOLT_GameNum;
  // The game goes on after a failed save, with the previous profile on disk; the player is
  // told once on standard error, and the next save tries again.
  const std::string failure = app::SaveState(ProfileText());
  if (!failure.empty()) std::fprintf(stderr, "could not save the profile: %s\n", failure.c_str());
  return 0;
}

int Load() {
  LoadProfileText(app::LoadState());
  return 0;
}

// --- Player ---

int NewUser() {
  ZOLT_Username[0] = 'N' - 32;
  ZOLT_Username[1] = 'a' - 32;
  ZOLT_Username[2] = 'm' - 32;
  ZOLT_Username[3] = 'e' - 32;
  Reseed(kClockSeed);
  std::vector<int> date(7, 0);
  app::GetDate(date);
  const int year = date[0], month = date[1], day = date[2];
  const int hour = date[3], minute = date[4], second = date[5];
  ZOLT_UserIDA = static_cast<int>(year * 10000LL + month * 100LL + TwoDigits(day));
  // Added to what the identity held: a loaded identity without a date gets a fresh stamp on top.
  const long long stamp = TwoDigits(hour) * 10000000LL + TwoDigits(minute) * 100000LL +
                          TwoDigits(second) * 1000LL + Rand(0, 999);
  ZOLT_UserIDB = WrappingAdd(ZOLT_UserIDB, stamp);
  return 0;
}

String MyName() {
  String name(13, u' ');
  for (size_t i = 0; i < name.size(); ++i) {
    name[i] = static_cast<char16_t>(static_cast<unsigned>(ZOLT_Username[i]) + 32u);
  }
  if (name == u"Name         ") name = u"Enter Name   ";
  return name;
}

String MyUserID() {
  const String zeros = S("00000000000000000");
  return LastChars(zeros + ToString(ZOLT_UserIDA), 8) + LastChars(zeros + ToString(ZOLT_UserIDB), 9);
}

int SetSet(int entry, int value) {
  if (static_cast<unsigned>(entry) > 249u) return 0;
  if (value == kSetSetRead) return ZOLT_Set[entry];
  ZOLT_Set[entry] = value;
  return value;
}

// --- Finished games ---

int EnterScore(float score, float companion) {
  const int t = ZOLT_GameType;
  ZOLT_LastPlay = t;
  const int s = TruncateToInt(score);
  int rank = -1;
  // A game type without a row in the table (never chosen by the menus) enters no score but
  // still counts as played.
  if (t >= 0 && t < kScoreRows) {
    int* row = &ZOLT_Score[static_cast<size_t>(t) * kRowLength];
    for (int r = 0; r < 5; ++r) {
      if (static_cast<double>(score) > row[kRowBest + r]) {
        rank = r;
        break;
      }
    }
    if (rank >= 0) {
      for (int r = 4; r > rank; --r) {
        row[kRowBest + r] = row[kRowBest + r - 1];
        row[kRowCompanion + r] = row[kRowCompanion + r - 1];
      }
      row[kRowBest + rank] = s;
      row[kRowCompanion + rank] = TruncateToInt(companion);
    }
    for (int r = 4; r > 0; --r) row[kRowLast + r] = row[kRowLast + r - 1];
    row[kRowLast] = s;
  }
  ZOLT_LastRank = rank;
  if (ZOLT_Set[GamesPlayed] < INT_MAX) ++ZOLT_Set[GamesPlayed];  // a count stops at its top
  // Scores go online after the 1st, 6th, 11th ... game and after every new best.
  if (ZOLT_Set[GamesPlayed] % 5 == 1 || rank == 0) SendScores(0);
  Save();
  return 0;
}

}  // namespace zolt
