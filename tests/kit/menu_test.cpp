// menu_test.cpp: the text and picture buttons, the press rules, and the difficulty list menu
// driven through the control table and the pointer.
#include <string>

#include "kit/menu.h"
#include "kit/screens/main_menu.h"
#include "kit/sound.h"
#include "kit_support.h"

using namespace zolt;
using kittest::Queued;

namespace {

std::vector<int> sounds;

class MenuTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ZOLT_Font = 99;
    ZOLT_ImgD[99] = 128;
    ZOLT_ImgD[90] = 16;
    ZOLT_ImgW[90] = 128;
    ZOLT_Scale = 1;
    sounds.clear();
    PlaySFXObserver = [](int slot) { sounds.push_back(slot); };
  }
  void TearDown() override {
    PlaySFXObserver = nullptr;
    KitTest::TearDown();
  }
  // A held touch at (x, y), as the pointer step leaves it.
  static void Point(float x, float y) {
    ZOLT_Touch.fill(0);
    ZOLT_Touch[TouchHeld] = 1;
    ZOLT_Touch[TouchPosX] = x;
    ZOLT_Touch[TouchPosY] = y;
  }
};

TEST_F(MenuTest, TextButtonWritesItsTextAndAnswersThePointerOnIt) {
  // "Hard" from x 100 at size 1 ends at 100 + 24 + 4 * 22 = 212 (the pen after the text).
  struct Case {
    int height;
    float x, y;
    int hit;
  };
  const Case cases[] = {
      {48, 100, 280, 1}, {48, 100, 320, 1}, {48, 100, 279, 0}, {48, 100, 321, 0},
      {40, 100, 284, 1}, {40, 100, 316, 1}, {40, 100, 283, 0}, {40, 212, 300, 1},
      {40, 213, 300, 0}, {40, 99, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " at " << c.x << "," << c.y);
    Point(c.x, c.y);
    EXPECT_EQ(TBut(100, 300, S("Hard"), 0, c.height), c.hit);
  }

  Sprtup = 0;
  Point(240, 300);  // on "> Hard" (to 258) but beyond "Hard" (to 212): the marker lengthens it
  EXPECT_EQ(TBut(100, 300, S("Hard"), 1, 48), 1);
  ASSERT_EQ(Sprtup, 5);  // "> Hard" without its space
  EXPECT_EQ(Queued(0)[P3], '>' - 32);
  EXPECT_FLOAT_EQ(Queued(0)[P2], 300);

  Sprtup = 0;
  EXPECT_EQ(TBut(100, 300, S("Hard"), 2, 48), 0);  // any other value writes nothing
  EXPECT_EQ(Sprtup, 0);
}

TEST_F(MenuTest, PictureButtonUsesTheImageWidthScaledOnBothSides) {
  SetSize(0.5f, 0.25f);
  Point(400 + 32, 300 + 16);
  EXPECT_EQ(Button(90, 400, 300, 3), 1);
  Point(400 + 33, 300);
  EXPECT_EQ(Button(90, 400, 300, 3), 0);
  Point(400, 300 + 17);
  EXPECT_EQ(Button(90, 400, 300, 3), 0);
  EXPECT_EQ(Sprtup, 3);
  EXPECT_EQ(Queued(0)[P3], 3);
  Point(400, 300);
  EXPECT_EQ(Button(0, 400, 300, 3), 0);
  EXPECT_EQ(Button(100, 400, 300, 3), 0);
  EXPECT_EQ(Sprtup, 3);
}

TEST_F(MenuTest, GotoAndTheMenuFlags) {
  ZOLT_GameType = 2;
  Goto(11, -1);
  EXPECT_EQ(ZOLT_GameMode, 11);
  EXPECT_EQ(ZOLT_GameType, 2);
  Goto(10, 3);
  EXPECT_EQ(ZOLT_GameType, 3);
  AllowName(1);
  ShowQuitButton(1);
  EXPECT_EQ(ZOLT_AllowName, 1);
  EXPECT_EQ(HasQuit, 1);
  AllowName(0);
  ShowQuitButton(0);
  EXPECT_EQ(HasQuit, 0);
}

class DifficultyMenuTest : public MenuTest {
 protected:
  const String items[3] = {S("Easy"), S("Normal"), S("Hard")};
  int& selected = ZOLT_MenuPos[MenuLevelPick];

  // One update with the menu; returns its result.
  int Step() {
    BeginUpdate();
    const int result = Menu_Basic(items);
    EndUpdate();
    return result;
  }
  void SetUp() override {
    MenuTest::SetUp();
    ZOLT_MenuPos[MenuShown] = 2;
    selected = 1;
  }
};

TEST_F(DifficultyMenuTest, KeysWrapOncePerPressAndConfirmChooses) {
  struct Case {
    int from, key, to;
  };
  const Case cases[] = {{2, KEY_DOWN, 0}, {0, KEY_UP, 2}, {1, KEY_DOWN, 2}, {1, KEY_UP, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    selected = c.from;
    sounds.clear();
    Hold(c.key);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Step(), -1);  // held: one step only
    Hold(c.key, false);
    EXPECT_EQ(Step(), -1);
    EXPECT_EQ(selected, c.to);
    EXPECT_EQ(sounds, std::vector<int>{98});
  }
  EXPECT_EQ(ZOLT_Levels, 3);
  EXPECT_EQ(ZOLT_MenuPos[MenuLevelCount], 3);
  sounds.clear();
  Hold('Z');
  EXPECT_EQ(Step(), 1);  // the selection is 0 after the last case: "Easy"
  EXPECT_EQ(Step(), -1);
  EXPECT_EQ(sounds, std::vector<int>{99});
}

TEST_F(DifficultyMenuTest, BackReturnsToTheMainMenuAndKeepsTheSelection) {
  selected = 2;
  for (int key : {int('X'), int('C'), int(KEY_ESCAPE)}) {
    SCOPED_TRACE(key);
    ZOLT_MenuPos[MenuShown] = 2;
    sounds.clear();
    Hold(key);
    EXPECT_EQ(Step(), -1);
    Hold(key, false);
    Step();
    EXPECT_EQ(ZOLT_MenuPos[MenuShown], 1);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(sounds, std::vector<int>{99});
  }
  // The back icon at the top left, by the pointer.
  ZOLT_MenuPos[MenuShown] = 2;
  input->TouchEvent(ZuGameEvent::TouchDown, 0, 64 + 64, 64 - 64);
  Step();
  EXPECT_EQ(ZOLT_MenuPos[MenuShown], 1);
  input->TouchEvent(ZuGameEvent::TouchUp, 0, 0, 0);
}

TEST_F(DifficultyMenuTest, FirstTapSelectsSecondTapChooses) {
  // "Hard" stands at y = 600 - 48 * 3 + 48 * 2 = 552, from x = 200.
  auto tap = [&](float x, float y) {
    input->TouchEvent(ZuGameEvent::TouchDown, 0, x, y);
    const int held = Step();
    input->TouchEvent(ZuGameEvent::TouchUp, 0, x, y);
    const int lifted = Step();
    EXPECT_EQ(lifted, -1);
    return held;
  };
  EXPECT_EQ(tap(230, 552), -1);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(sounds, std::vector<int>{98});
  EXPECT_EQ(tap(230, 552), 3);
  EXPECT_EQ(sounds, (std::vector<int>{98, 99}));

  // Held on, the tap chooses once.
  sounds.clear();
  input->TouchEvent(ZuGameEvent::TouchDown, 0, 230, 552);
  EXPECT_EQ(Step(), 3);
  EXPECT_EQ(Step(), -1);
  EXPECT_EQ(Step(), -1);
  EXPECT_EQ(sounds, std::vector<int>{99});
  input->TouchEvent(ZuGameEvent::TouchUp, 0, 0, 0);
}

TEST_F(DifficultyMenuTest, ItemsAreLaidOutFromTheBottomWithTheMarkerOnTheSelection) {
  Step();
  // The first glyph of each line: "E" of Easy, ">" of the selected "> Normal", "H" of Hard.
  std::vector<std::pair<float, int>> firsts;
  for (int n = 0; n < Bufferup; ++n) {
    const float* r = kittest::Published(n);
    if (r[Kind] != float(KindImage) || r[ImageSlot] != 99) continue;
    if (firsts.empty() || firsts.back().first != r[P2]) firsts.push_back({r[P2], int(r[P3])});
  }
  ASSERT_EQ(firsts.size(), 3u);
  EXPECT_EQ(firsts[0], (std::pair<float, int>{456, 'E' - 32}));
  EXPECT_EQ(firsts[1], (std::pair<float, int>{504, '>' - 32}));
  EXPECT_EQ(firsts[2], (std::pair<float, int>{552, 'H' - 32}));
  EXPECT_EQ(ZOLT_MenuPos[MenuSlide], 32);  // the backdrop opens by 32 per update
}

}  // namespace
