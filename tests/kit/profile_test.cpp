// profile_test.cpp: the profile's saved text, loading with its per-group checks, the identity
// and name, the settings accessor, and entering finished games into the score tables.
#include "kit/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "host/headless_game.h"
#include "kit/controls.h"
#include "kit/frame.h"
#include "kit/modes.h"

namespace {

using namespace zolt;

std::vector<String> SplitAt(const String& text) {
  std::vector<String> fields;
  size_t start = 0;
  for (size_t bar; (bar = text.find(u'|', start)) != String::npos; start = bar + 1) {
    fields.push_back(text.substr(start, bar - start));
  }
  fields.push_back(text.substr(start));
  return fields;
}

String Join(const std::vector<String>& fields) {
  String text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += u'|';
    text += fields[i];
  }
  return text;
}

// Position of score entry m in the saved text's fields.
int ScoreField(int m) { return 222 + m + m / 32; }

void SetName(const char* name) {
  ZOLT_Username.fill(0);
  for (int i = 0; name[i] != 0 && i < 16; ++i) ZOLT_Username[i] = name[i] - 32;
}

// Today's identity date and time stamp (HHMMSS) as the host reports them.
struct Stamp {
  int date;
  int time;
};
Stamp Now() {
  std::vector<int> d = app::GetDate();
  return {d[0] * 10000 + d[1] * 100 + d[2], d[3] * 10000 + d[4] * 100 + d[5]};
}

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test runs in its own empty working directory, where the state file goes.
    previousDir_ = std::filesystem::current_path();
    char pattern[] = "/tmp/gorbulin_profile_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    workDir_ = pattern;
    std::filesystem::current_path(workDir_);
    savedGame_ = app::_game;
    app::_game = &host_;
    ZOLT_Set.fill(0);
    ZOLT_Username.fill(0);
    ZOLT_Score.fill(0);
    ZOLT_UserIDA = 0;
    ZOLT_UserIDB = 0;
    ZOLT_LastRank = 0;
    ZOLT_LastPlay = 0;
    ZOLT_GameNum = 527;
    ZOLT_GameType = 1;
    ZOLT_DebugMode = 0;
    ZOLT_ScreenshotMode = 0;
    isOuya = 0;
  }
  void TearDown() override {
    app::_game = savedGame_;
    std::filesystem::current_path(previousDir_);
    std::filesystem::remove_all(workDir_);
  }

  // A profile in which every saved entry holds a distinct, recognisable value.
  void FillProfile() {
    for (int e = 0; e <= 200; ++e) ZOLT_Set[e] = e * 37 - 1000;
    ZOLT_Set[MusicVolume] = 3;
    ZOLT_Set[EffectsVolume] = 9;
    ZOLT_Set[GamesPlayed] = 42;
    ZOLT_Set[ProfileGame] = 527;
    ZOLT_Set[InvertLeftY] = 0;
    ZOLT_Set[InvertRightY] = 0;
    ZOLT_Set[Overscan] = 4;
    ZOLT_Set[StatsOverlay] = 1;
    ZOLT_Set[ScreenshotSetting] = 1;
    ZOLT_Set[40] = INT_MAX;
    ZOLT_Set[41] = INT_MIN;
    SetName("Zed Alpha~!");
    ZOLT_Username[15] = 94;
    ZOLT_UserIDA = 20240229;
    ZOLT_UserIDB = 235959999;
    for (int m = 0; m < 10000; ++m) ZOLT_Score[m] = (m * 7919) % 100003 - 5000;
    ZOLT_Score[77] = INT_MAX;
    ZOLT_Score[78] = INT_MIN;
  }

  void ClearProfile() {
    ZOLT_Set.fill(0);
    ZOLT_Username.fill(0);
    ZOLT_Score.fill(0);
    ZOLT_UserIDA = 0;
    ZOLT_UserIDB = 0;
  }

  ZuHeadlessGame host_;
  ZuGame* savedGame_ = nullptr;
  std::filesystem::path previousDir_;
  std::filesystem::path workDir_;
};

// --- Field values ---

TEST_F(ProfileTest, FieldValuesReadLikeAtoiAndClampToInt) {
  const String sixtyTwoBlanks(62, u' ');
  struct Case {
    String field;
    int value;
  } cases[] = {
      {u"", 0},
      {u"123", 123},
      {u"  -7x9", -7},
      {u"+5", 5},
      {u"\t\n\v\f\r42", 42},
      {u"--1", 0},
      {u"abc", 0},
      {u"2147483647", INT_MAX},
      {u"-2147483648", INT_MIN},
      {u"2147483648", INT_MAX},
      {u"-99999999999999999999999999999999999999999999999999999999999", INT_MIN},
      {String(63, u'9'), INT_MAX},
      {sixtyTwoBlanks + u"7", 7},
      {sixtyTwoBlanks + u" 7", 0},         // the digit is past the 63rd character
      {String(62, u'0') + u"12", 1},       // only the first 63 characters count
      {String{u'\x0131', u'\x0132'}, 12},  // each character taken as its low 8 bits
      {String{u'\x0120', u'5'}, 5},        // 0x120 reads as a blank
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileFieldValue(c.field), c.value) << ToUtf8(c.field);
  }
}

// --- Saved text ---

TEST_F(ProfileTest, SavedTextLayoutAndChecks) {
  SetDefaults();
  ZOLT_Set[GamesPlayed] = -2000;  // a negative sum keeps its sign
  ZOLT_Set[ProfileGame] = 527;
  SetName("AB");
  ZOLT_UserIDA = 1;
  ZOLT_UserIDB = 1600;
  ZOLT_Score[40] = 9;
  ZOLT_Score[9999] = 3;

  const String text = ProfileText();
  ASSERT_TRUE(text.starts_with(u"ZOLT_v2.0|7|7|0|0|0|-2000|527|"));
  ASSERT_TRUE(text.ends_with(u"|"));
  const std::vector<String> f = SplitAt(text);
  ASSERT_EQ(f.size(), 10535u);
  EXPECT_EQ(f[10534], u"");
  EXPECT_EQ(f[202], u"70");  // 7, 14, -1986 -> -459, 68, 69, 70 (remainders of 1527)
  EXPECT_EQ(f[203], u"33");  // 'A'
  EXPECT_EQ(f[204], u"34");
  EXPECT_EQ(f[219], u"1");
  EXPECT_EQ(f[220], u"1600");
  EXPECT_EQ(f[221], u"141");  // (33 + 34 + 1 + 1600) rem 1527
  EXPECT_EQ(f[ScoreField(31) + 1], u"4034");  // an all-zero block: running (m + 1 + 527) rem 13358
  EXPECT_EQ(f[ScoreField(40)], u"9");
  EXPECT_EQ(f[ScoreField(9983) + 1], u"1906");  // the index in the whole table is summed
  EXPECT_EQ(f[ScoreField(9999)], u"3");
  EXPECT_EQ(ScoreField(9999), 10533);
}

TEST_F(ProfileTest, SaveStoresTheGameNumber) {
  ZOLT_Set[ProfileGame] = 12;
  Save();
  EXPECT_EQ(ZOLT_Set[ProfileGame], 527);
  EXPECT_EQ(SplitAt(ProfileText())[7], u"527");
}

// --- Loading ---

TEST_F(ProfileTest, FirstRunGivesDefaultsAndANewPlayer) {
  ZOLT_Set[ScreenshotSetting] = 1;  // not a default: kept
  const Stamp before = Now();
  LoadProfileText(String());
  const Stamp after = Now();

  EXPECT_EQ(ZOLT_Set[MusicVolume], 7);
  EXPECT_EQ(ZOLT_Set[EffectsVolume], 7);
  EXPECT_EQ(ZOLT_Set[InvertLeftY], 1);
  EXPECT_EQ(ZOLT_Set[InvertRightY], 1);
  EXPECT_EQ(ZOLT_Set[Overscan], 0);
  EXPECT_EQ(ZOLT_Set[StatsOverlay], 0);
  EXPECT_EQ(ZOLT_Set[ScreenshotSetting], 1);
  EXPECT_EQ(MyName(), u"Enter Name   ");
  // The clock may pass midnight (or a second) between the two readings.
  EXPECT_TRUE(ZOLT_UserIDA == before.date || ZOLT_UserIDA == after.date) << ZOLT_UserIDA;
  const int time = ZOLT_UserIDB / 1000;
  EXPECT_TRUE(time == before.time || time == after.time) << ZOLT_UserIDB;
}

TEST_F(ProfileTest, WrongHeaderIsAFirstRun) {
  FillProfile();
  String text = ProfileText();
  text[8] = u'1';  // "ZOLT_v2.1"
  ClearProfile();
  LoadProfileText(text);
  EXPECT_EQ(ZOLT_Set[GamesPlayed], 0);
  EXPECT_EQ(ZOLT_Set[MusicVolume], 7);
  EXPECT_EQ(MyName(), u"Enter Name   ");
  EXPECT_EQ(ZOLT_Score[0], 0);
}

TEST_F(ProfileTest, RoundTripKeepsEverySavedEntryButOverscanAndScreenshot) {
  for (int ouya : {0, 1}) {
    SCOPED_TRACE(ouya);
    isOuya = ouya;
    FillProfile();
    const auto settings = ZOLT_Set;
    const auto name = ZOLT_Username;
    const auto scores = ZOLT_Score;
    const String text = ProfileText();
    ClearProfile();
    ZOLT_ScreenshotMode = 1;

    LoadProfileText(text);
    for (int e = 0; e <= 200; ++e) {
      if (e == Overscan || e == ScreenshotSetting) continue;
      ASSERT_EQ(ZOLT_Set[e], settings[e]) << "setting " << e;
    }
    EXPECT_EQ(ZOLT_Set[Overscan], ouya ? 4 : 0);
    EXPECT_EQ(ZOLT_Set[ScreenshotSetting], 0);
    EXPECT_EQ(ZOLT_ScreenshotMode, 0);
    EXPECT_EQ(ZOLT_DebugMode, 1);
    EXPECT_EQ(ZOLT_Username, name);
    EXPECT_EQ(MyName(), u"Zed Alpha~!  ");
    EXPECT_EQ(ZOLT_UserIDA, 20240229);
    EXPECT_EQ(ZOLT_UserIDB, 235959999);
    EXPECT_EQ(ZOLT_Score, scores);
  }
}

// A damaged score field clears exactly its 32-entry block; the last 16 entries have no check.
TEST_F(ProfileTest, ChangedScoreClearsItsBlock) {
  struct Case {
    int field;       // field to change
    int firstZero;   // cleared block, or -1
  } cases[] = {
      {ScoreField(0), 0},
      {ScoreField(100), 96},
      {ScoreField(127) + 1, 96},  // the block's check itself
      {ScoreField(9983), 9952},
      {ScoreField(9990), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    FillProfile();
    const auto scores = ZOLT_Score;
    std::vector<String> fields = SplitAt(ProfileText());
    String& digits = fields[c.field];
    digits.back() = digits.back() == u'1' ? u'2' : u'1';
    ClearProfile();
    LoadProfileText(Join(fields));
    for (int m = 0; m < 10000; ++m) {
      if (c.firstZero >= 0 && m >= c.firstZero && m < c.firstZero + 32) {
        ASSERT_EQ(ZOLT_Score[m], 0) << m;
      } else if (ScoreField(m) == c.field) {
        ASSERT_EQ(ZOLT_Score[m], ProfileFieldValue(digits)) << m;
      } else {
        ASSERT_EQ(ZOLT_Score[m], scores[m]) << m;
      }
    }
  }
}

TEST_F(ProfileTest, ChangedSettingResetsTheDefaultedEntriesOnly) {
  FillProfile();
  const auto settings = ZOLT_Set;
  std::vector<String> fields = SplitAt(ProfileText());
  fields[1 + 30] = ToString(settings[30] + 1);
  ClearProfile();
  LoadProfileText(Join(fields));

  for (int e : {MusicVolume, EffectsVolume}) EXPECT_EQ(ZOLT_Set[e], 7);
  for (int e : {InvertLeftY, InvertRightY}) EXPECT_EQ(ZOLT_Set[e], 1);
  EXPECT_EQ(ZOLT_Set[Overscan], 0);
  EXPECT_EQ(ZOLT_Set[StatsOverlay], 0);
  EXPECT_EQ(ZOLT_DebugMode, 0);
  EXPECT_EQ(ZOLT_Set[GamesPlayed], 42);
  EXPECT_EQ(ZOLT_Set[30], settings[30] + 1);
  // The rest of the profile is still read.
  EXPECT_EQ(MyName(), u"Zed Alpha~!  ");
  EXPECT_EQ(ZOLT_Score[5], (5 * 7919) % 100003 - 5000);
}

TEST_F(ProfileTest, ChangedNameGivesANewIdentityNamedName) {
  FillProfile();
  const auto scores = ZOLT_Score;
  std::vector<String> fields = SplitAt(ProfileText());
  fields[203 + 5] = u"66";  // "Zed Alpha" -> "Zed Ab..."
  ClearProfile();
  const Stamp before = Now();
  LoadProfileText(Join(fields));
  const Stamp after = Now();

  EXPECT_EQ(MyName(), u"NameAbpha~!  ");
  EXPECT_TRUE(ZOLT_UserIDA == before.date || ZOLT_UserIDA == after.date);
  // Zeroed, then stamped afresh: the old identity does not survive.
  EXPECT_NE(ZOLT_UserIDB, 235959999);
  EXPECT_TRUE(ZOLT_UserIDB / 1000 == before.time || ZOLT_UserIDB / 1000 == after.time);
  EXPECT_EQ(ZOLT_Set[GamesPlayed], 42);
  EXPECT_EQ(ZOLT_Score, scores);
}

TEST_F(ProfileTest, ZeroDateIdentityGetsAStampOnTopOfTheLoadedOne) {
  FillProfile();
  ZOLT_UserIDA = 0;
  ZOLT_UserIDB = 5000;
  const String text = ProfileText();
  ClearProfile();
  const Stamp before = Now();
  LoadProfileText(text);
  const Stamp after = Now();
  const int added = ZOLT_UserIDB - 5000;
  EXPECT_TRUE(added / 1000 == before.time || added / 1000 == after.time) << ZOLT_UserIDB;
  EXPECT_EQ(MyName(), u"NameAlpha~!  ");
}

TEST_F(ProfileTest, ProfileOfAnotherGameIsIgnoredWhole) {
  ZOLT_GameNum = 528;  // a consistent profile, checks and all, of another kit game
  FillProfile();
  ZOLT_Set[ProfileGame] = 528;
  const String text = ProfileText();
  ZOLT_GameNum = 527;
  ClearProfile();
  LoadProfileText(text);

  std::array<int, 256> fresh{};
  fresh[MusicVolume] = fresh[EffectsVolume] = 7;
  fresh[InvertLeftY] = fresh[InvertRightY] = 1;
  EXPECT_EQ(ZOLT_Set, fresh);
  EXPECT_EQ(MyName(), u"Enter Name   ");
  EXPECT_NE(ZOLT_UserIDB, 235959999);
  EXPECT_EQ(ZOLT_Score, decltype(ZOLT_Score){});
}

TEST_F(ProfileTest, TruncatedTextsLoadWhatTheyHold) {
  FillProfile();
  const auto settings = ZOLT_Set;
  const auto scores = ZOLT_Score;
  const String full = ProfileText();
  const std::vector<String> f = SplitAt(full);
  // Length of the text up to and including field k's "|".
  auto through = [&f](int k) {
    size_t length = 0;
    for (int i = 0; i <= k; ++i) length += f[i].size() + 1;
    return length;
  };

  struct Case {
    size_t length;
    int settingsRead;  // settings entries holding their saved values
    bool identity;     // name and identity loaded
    int scoresRead;    // score entries holding their saved values
  } cases[] = {
      {0, 0, false, 0},
      {9, 0, false, 0},                  // the header alone
      {through(150), 150, false, 0},     // settings without check A
      {through(230), 201, true, 9},      // a few scores, no block check yet
      {through(ScoreField(31)), 201, true, 0},  // an empty check field fails
      {through(ScoreField(31) + 1), 201, true, 32},
      {through(ScoreField(40)) - 1, 201, true, 41},
      {full.size() - 1, 201, true, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ClearProfile();
    LoadProfileText(full.substr(0, c.length));
    for (int e = 0; e <= 200; ++e) {
      if (e == Overscan || e == ScreenshotSetting) continue;
      const int expected = e < c.settingsRead ? settings[e] : (e == MusicVolume || e == EffectsVolume) ? 7
                           : (e == InvertLeftY || e == InvertRightY) ? 1 : 0;
      ASSERT_EQ(ZOLT_Set[e], expected) << "setting " << e;
    }
    EXPECT_EQ(MyName(), c.identity ? u"Zed Alpha~!  " : u"Enter Name   ");
    EXPECT_EQ(ZOLT_UserIDA == 20240229, c.identity);
    for (int m = 0; m < 10000; ++m) {
      ASSERT_EQ(ZOLT_Score[m], m < c.scoresRead ? scores[m] : 0) << m;
    }
  }
}

TEST_F(ProfileTest, CutInsideAScoreKeepsTheDigitsRead) {
  FillProfile();
  ZOLT_Score[40] = 98765;
  const String full = ProfileText();
  const std::vector<String> f = SplitAt(full);
  size_t length = 0;
  for (int i = 0; i < ScoreField(40); ++i) length += f[i].size() + 1;
  ClearProfile();
  LoadProfileText(full.substr(0, length + 3));
  EXPECT_EQ(ZOLT_Score[40], 987);
  EXPECT_EQ(ZOLT_Score[41], 0);
}

TEST_F(ProfileTest, OutOfRangeValuesAreMadeSafe) {
  FillProfile();
  ZOLT_Username[2] = 95;  // past '~'
  ZOLT_Username[3] = -33;
  ZOLT_Set[StatsOverlay] = 5;
  const String text = ProfileText();  // consistent checks: only range rules apply
  ClearProfile();
  LoadProfileText(text);
  EXPECT_EQ(MyName(), u"Ze  Alpha~!  ");
  EXPECT_EQ(ZOLT_Set[StatsOverlay], 0);
  EXPECT_EQ(ZOLT_DebugMode, 0);

  // Overscan on a console is kept within 0..10; a negative one is off elsewhere too.
  for (auto [ouya, stored, expected] : {std::tuple{1, 25, 10}, {1, -4, 0}, {0, -4, 0}}) {
    isOuya = ouya;
    FillProfile();
    ZOLT_Set[Overscan] = stored;
    const String t = ProfileText();
    ClearProfile();
    LoadProfileText(t);
    EXPECT_EQ(ZOLT_Set[Overscan], expected) << ouya << " " << stored;
  }
}

// --- Player ---

TEST_F(ProfileTest, NamesAndIdentities) {
  EXPECT_EQ(MyName(), S("             "));
  SetName("Name");
  EXPECT_EQ(MyName(), u"Enter Name   ");
  SetName("Name x");
  EXPECT_EQ(MyName(), u"Name x       ");
  SetName("ABCDEFGHIJKLMNO");  // entries 13..15 are never shown
  EXPECT_EQ(MyName(), u"ABCDEFGHIJKLM");

  struct Case {
    int a, b;
    const char* id;
  } cases[] = {
      {5, 0, "00000005000000000"},
      {20261212, 153012345, "20261212153012345"},
      {20261212, 7001, "20261212000007001"},
  };
  for (const Case& c : cases) {
    ZOLT_UserIDA = c.a;
    ZOLT_UserIDB = c.b;
    EXPECT_EQ(MyUserID(), S(c.id));
  }
}

TEST_F(ProfileTest, NewUserRenamesAndStampsTheIdentity) {
  SetName("Bobby Tables");
  ZOLT_UserIDB = 0;
  const Stamp before = Now();
  NewUser();
  const Stamp after = Now();
  EXPECT_EQ(MyName(), u"Namey Tables ");
  EXPECT_TRUE(ZOLT_UserIDA == before.date || ZOLT_UserIDA == after.date);
  const String id = MyUserID();
  ASSERT_EQ(id.size(), 17u);
  const int time = std::stoi(ToUtf8(id.substr(8, 6)));
  EXPECT_TRUE(time == before.time || time == after.time) << ToUtf8(id);
}

TEST_F(ProfileTest, SetSetReadsWritesAndBounds) {
  ZOLT_Set[EffectsVolume] = 6;
  EXPECT_EQ(SetSet(EffectsVolume, kSetSetRead), 6);
  EXPECT_EQ(ZOLT_Set[EffectsVolume], 6);
  EXPECT_EQ(SetSet(EffectsVolume, 3), 3);
  EXPECT_EQ(ZOLT_Set[EffectsVolume], 3);
  EXPECT_EQ(SetSet(249, 8), 8);
  EXPECT_EQ(ZOLT_Set[249], 8);
  const auto before = ZOLT_Set;
  for (int entry : {250, 255, -1, INT_MIN}) {
    EXPECT_EQ(SetSet(entry, 5), 0) << entry;
    EXPECT_EQ(SetSet(entry, kSetSetRead), 0) << entry;
  }
  EXPECT_EQ(ZOLT_Set, before);
}

// --- Finished games ---

TEST_F(ProfileTest, ScoresEnterTheBestAndLastFive) {
  ZOLT_GameType = 2;
  struct Game {
    float score, companion;
    int rank;
  } games[] = {{500.9f, 11, 0}, {300, 12, 1}, {300, 13, 2}};
  for (const Game& g : games) {
    EnterScore(g.score, g.companion);
    EXPECT_EQ(ZOLT_LastRank, g.rank);
  }
  const int* row = &ZOLT_Score[40];
  EXPECT_EQ(std::vector<int>(row, row + 5), (std::vector<int>{500, 300, 300, 0, 0}));
  EXPECT_EQ(std::vector<int>(row + 5, row + 10), (std::vector<int>{300, 300, 500, 0, 0}));
  EXPECT_EQ(std::vector<int>(row + 10, row + 15), (std::vector<int>{11, 12, 13, 0, 0}));
  EXPECT_EQ(ZOLT_LastPlay, 2);
  EXPECT_EQ(ZOLT_Set[GamesPlayed], 3);
  EXPECT_EQ(ZOLT_Set[ProfileGame], 527);  // saved
  for (int m = 0; m < 10000; ++m) {
    if (m < 40 || m >= 55) {
      ASSERT_EQ(ZOLT_Score[m], 0) << m;
    }
  }

  // A full table: a tie with the fifth does not enter, the old fifth drops out on a new best.
  for (float s : {200.0f, 100.0f}) EnterScore(s, 0);
  EnterScore(100, 14);
  EXPECT_EQ(ZOLT_LastRank, -1);
  EnterScore(600, 15);
  EXPECT_EQ(ZOLT_LastRank, 0);
  EXPECT_EQ(std::vector<int>(row, row + 5), (std::vector<int>{600, 500, 300, 300, 200}));
  EXPECT_EQ(std::vector<int>(row + 5, row + 10), (std::vector<int>{600, 100, 100, 200, 300}));
  EXPECT_EQ(std::vector<int>(row + 10, row + 15), (std::vector<int>{15, 11, 12, 13, 0}));
  EXPECT_EQ(ZOLT_Set[GamesPlayed], 7);
}

TEST_F(ProfileTest, UnusualScoresAndGameTypesAreSafe) {
  ZOLT_GameType = 3;
  EnterScore(1e20f, -1e20f);
  EXPECT_EQ(ZOLT_Score[60], INT_MAX);
  EXPECT_EQ(ZOLT_Score[70], INT_MIN);
  EnterScore(std::nanf(""), 0);
  EXPECT_EQ(ZOLT_LastRank, -1);
  EXPECT_EQ(ZOLT_Score[65], 0);

  for (int type : {-1, 500, INT_MAX}) {
    ZOLT_GameType = type;
    const auto scores = ZOLT_Score;
    const int played = ZOLT_Set[GamesPlayed];
    EnterScore(1000, 1);
    EXPECT_EQ(ZOLT_Score, scores) << type;
    EXPECT_EQ(ZOLT_LastRank, -1);
    EXPECT_EQ(ZOLT_LastPlay, type);
    EXPECT_EQ(ZOLT_Set[GamesPlayed], played + 1);
  }
  ZOLT_Set[GamesPlayed] = INT_MAX;
  EnterScore(1, 0);
  EXPECT_EQ(ZOLT_Set[GamesPlayed], INT_MAX);  // the count stops at its top
}

// --- Through the state file ---

TEST_F(ProfileTest, SaveAndLoadThroughTheStateFile) {
  Load();  // no state file yet
  EXPECT_EQ(MyName(), u"Enter Name   ");
  FillProfile();
  const auto scores = ZOLT_Score;
  Save();
  ClearProfile();
  Load();
  EXPECT_EQ(MyName(), u"Zed Alpha~!  ");
  EXPECT_EQ(ZOLT_UserIDB, 235959999);
  EXPECT_EQ(ZOLT_Set[GamesPlayed], 42);
  EXPECT_EQ(ZOLT_Score, scores);
}

// A save that cannot be written says why on standard error, once, and the profile saved
// before stays as it was; the game goes on and the next save succeeds.
TEST_F(ProfileTest, FailedSaveIsReportedAndKeepsThePreviousProfile) {
  FillProfile();
  Save();
  const std::string before = ToUtf8(host_.LoadState());
  // A folder in the place of the save's temporary file makes the save fail.
  std::filesystem::create_directories(".kestlestate.tmp/in-the-way");
  ZOLT_Score[3] = 123;
  testing::internal::CaptureStderr();
  Save();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(printed.starts_with("could not save the profile: ")) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_TRUE(printed.ends_with("\n"));
  EXPECT_EQ(ToUtf8(host_.LoadState()), before);

  std::filesystem::remove_all(".kestlestate.tmp");
  testing::internal::CaptureStderr();
  Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ClearProfile();
  Load();
  EXPECT_EQ(ZOLT_Score[3], 123);
}

}  // namespace
