// credits_test.cpp: the credit table, the credits screen's ticks (advance, wrap, the skipped
// empty entry), what it draws where, and leaving it.
#include "kit/screens/credits.h"

#include <cmath>
#include <string>
#include <vector>

#include "kit/sound.h"
#include "kit_support.h"

using namespace zolt;

namespace {

std::vector<int> sounds;

class CreditsTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ZOLT_Cred.fill(String());
    ZOLT_Creds = 0;
    DefaultCredits();
    AddCredit(String(), String(), String(), String(), String());  // as the game adds it
    ZOLT_CredTickA = ZOLT_CredTickB = 0;
    ZOLT_OptCred = 2;
    ZOLT_Font = 99;
    ZOLT_ImgD[99] = 128;
    sounds.clear();
    PlaySFXObserver = [](int slot) { sounds.push_back(slot); };
  }
  void TearDown() override {
    PlaySFXObserver = nullptr;
    KitTest::TearDown();
  }

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      BeginUpdate();
      Credits(0);
      EndUpdate();
    }
  }
  // One update whose records stay in the queue for inspection.
  void StepAndKeep() {
    BeginUpdate();
    Credits(0);
  }

  struct Glyph {
    float x, y, sizeX, alpha;
    char c;
  };
  static std::vector<Glyph> Glyphs() {
    std::vector<Glyph> out;
    for (int n = 0; n < Sprtup; ++n) {
      const float* r = kittest::Queued(n);
      if (r[Kind] == static_cast<float>(KindImage) && r[ImageSlot] == 99) {
        out.push_back({r[P1], r[P2], r[StyleSizeX], r[StyleAlpha], static_cast<char>(r[P3] + 32)});
      }
    }
    return out;
  }
  // The text queued on the line centred at y, with its glyphs.
  static std::string Line(float y, std::vector<Glyph>* glyphs = nullptr) {
    std::string s;
    for (const Glyph& g : Glyphs()) {
      if (std::fabs(g.y - y) > 0.5f) continue;
      s += g.c;
      if (glyphs) glyphs->push_back(g);
    }
    return s;
  }
  static std::string NoSpaces(std::string s) {
    std::erase(s, ' ');
    return s;
  }
};

TEST_F(CreditsTest, TheGameListHasThirteenEntriesAndAnEmptyOne) {
  EXPECT_EQ(ZOLT_Creds, 70);
  EXPECT_EQ(ZOLT_Cred[0], S("A game by"));
  EXPECT_EQ(ZOLT_Cred[60], S("Thanks to"));
  for (int i = 65; i < 70; ++i) EXPECT_TRUE(ZOLT_Cred[i].empty());

  // The table has room for 204 entries; more are dropped.
  ZOLT_Creds = 0;
  for (int i = 0; i < 205; ++i) AddCredit(S("h"), S("1"), S("2"), S("3"), S("4"));
  EXPECT_EQ(ZOLT_Creds, 1020);
  EXPECT_EQ(ZOLT_Cred[1019], S("4"));
  EXPECT_TRUE(ZOLT_Cred[1020].empty());
}

// The credits speak to a player: libraries and tools by name, never a path in the sources.
TEST_F(CreditsTest, TheGameListNamesNoSourcePaths) {
  for (int i = 0; i < ZOLT_Creds; ++i) {
    const std::string line = Narrow(ZOLT_Cred[i]);
    for (const char* path : {"tools/", "game/", "kit/", "host/", "data/", ".cpp", ".h"}) {
      EXPECT_EQ(line.find(path), std::string::npos) << "string " << i << ": " << line;
    }
  }
}

TEST_F(CreditsTest, TicksAdvanceWrapAndSkipTheEmptyLastEntry) {
  Step(270);
  EXPECT_EQ(ZOLT_CredTickA, 270);
  EXPECT_EQ(ZOLT_CredTickB, 0);
  Step();  // the 271st update
  EXPECT_EQ(ZOLT_CredTickA, -89);
  EXPECT_EQ(ZOLT_CredTickB, 5);

  // A held direction passes an entry five times as fast, without a jump in phase.
  Hold(KEY_RIGHT);
  Step(10);
  EXPECT_EQ(ZOLT_CredTickA, -39);
  Hold(KEY_RIGHT, false);
  Step();
  EXPECT_EQ(ZOLT_CredTickA, -38);

  // After entry 12 comes entry 0 again: entry 13 (strings 65..69) is never current.
  ZOLT_CredTickB = 60;
  ZOLT_CredTickA = 270;
  Step();
  EXPECT_EQ(ZOLT_CredTickB, 0);
  EXPECT_EQ(ZOLT_CredTickA, -89);
}

TEST_F(CreditsTest, EntryGrowsFromTheMiddleAndHeadingsFadeBelow) {
  // Phase 0 on a first visit: entry 0 is at full size (0.75) from the first update.
  StepAndKeep();
  std::vector<Glyph> heading;
  EXPECT_EQ(NoSpaces(Line(300 - 64, &heading)), "Agameby");
  ASSERT_FALSE(heading.empty());
  EXPECT_FLOAT_EQ(heading[0].sizeX, 0.75f);
  EXPECT_EQ(NoSpaces(Line(300)), "theGorbulindevelopers");
  EndUpdate();

  // Past 216.9 degrees nothing of the entry is left in the middle.
  ZOLT_CredTickA = 219;
  StepAndKeep();
  std::vector<Glyph> middle;
  Line(300, &middle);
  for (const Glyph& g : middle) EXPECT_EQ(g.sizeX, 0);
  EndUpdate();

  // The heading list, from entry 10: 11, 12, then the blank of entry 13, then entry 0 again.
  ZOLT_CredTickB = 50;
  ZOLT_CredTickA = 0;
  StepAndKeep();
  const char* headings[] = {"SpecialHello", "Helloto", "Thanksto", "", "Agameby", "Developed"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    std::vector<Glyph> glyphs;
    EXPECT_EQ(NoSpaces(Line(600 - 192 + 12.0f * i, &glyphs)), headings[i]);
    if (!glyphs.empty()) {
      EXPECT_NEAR(glyphs[0].alpha, 0.05f * (16 - i), 1e-6);
    }
  }
  EXPECT_EQ(NoSpaces(Line(4 + 11)), "Plays:0");  // a new profile; top at 4, so centred 11 lower
  EndUpdate();
}

TEST_F(CreditsTest, CornerNamesStayOnTheScreen) {
  for (int width : {800, 450}) {
    SCOPED_TRACE(width);
    jscrw = width;
    StepAndKeep();
    for (float y : {52.0f, 600 - 32.0f}) {
      std::vector<Glyph> glyphs;
      Line(y, &glyphs);
      ASSERT_FALSE(glyphs.empty());
      EXPECT_GE(glyphs.front().x - 12 * 0.5f, 0);
      EXPECT_LE(glyphs.back().x + 12 * 0.5f, width);
    }
    EndUpdate();
  }
}

TEST_F(CreditsTest, LeavesByConfirmBackOrTapOnceTheOpeningPressIsLetGo) {
  // The confirm that chose "Credits" is still held: nothing until it is let go.
  LockKeys();
  Hold(KEY_ENTER);
  Step(3);
  EXPECT_EQ(ZOLT_OptCred, 2);
  Hold(KEY_ENTER, false);
  Step();
  Hold(KEY_ENTER);
  Step();
  EXPECT_EQ(ZOLT_OptCred, 0);
  EXPECT_EQ(sounds, (std::vector<int>{99}));
  Hold(KEY_ENTER, false);

  struct Case {
    const char* what;
    int key;  // 0: a tap
  };
  const Case cases[] = {{"second button", 'X'}, {"third button", 'C'}, {"back", KEY_ESCAPE}, {"tap", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZOLT_OptCred = 2;
    Step();  // everything let go
    if (c.key != 0) {
      Hold(c.key);
    } else {
      input->keyDown[KEY_TOUCH0] = input->keyDown[KEY_LMB] = true;
      input->touchX[0] = 700;
      input->touchY[0] = 20;
    }
    Step();
    EXPECT_EQ(ZOLT_OptCred, 0);
    input->keyDown.fill(false);
  }
  // Directions only speed the list up.
  ZOLT_OptCred = 2;
  Step();
  Hold(KEY_UP);
  Step(3);
  EXPECT_EQ(ZOLT_OptCred, 2);
}

TEST_F(CreditsTest, AnEmptyTableShowsNoEntries) {
  ZOLT_Creds = 0;
  ZOLT_Cred.fill(String());
  Step(300);
  EXPECT_EQ(ZOLT_CredTickB, 0);
}

}  // namespace
