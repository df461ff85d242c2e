// title_test.cpp: the title screen through the game's update: the main menu and the
// difficulty menu by keys and pointer, quitting, name entry and back, and the records the
// title queues.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "game_harness.h"
#include "kit/menu.h"
#include "kit/profile.h"
#include "kit/text.h"

using namespace harness;

namespace {

class TitleTest : public ::testing::Test {
 protected:
  Harness& h = Harness::Get();
  int& shown = zolt::ZOLT_MenuPos[zolt::MenuShown];
  int& pick = zolt::ZOLT_MenuPos[zolt::MenuMainPick];
  int& level = zolt::ZOLT_MenuPos[zolt::MenuLevelPick];

  // The title at rest: main menu, "Start Game" selected, Normal preselected, intro over.
  void SetUp() override {
    ResetToPlay();
    zolt::ZOLT_GameMode = 0;
    zolt::ZOLT_GameType = 0;
    zolt::ZOLT_MenuPos.fill(0);
    shown = 1;
    level = 1;
    zolt::ZOLT_MenuPos[zolt::MenuIntro] = 140;
    zolt::HasQuit = 1;
    zolt::ZOLT_AllowName = 1;
    zolt::ZOLT_Font = 99;
    zolt::ZOLT_ImgD[99] = 128;
    zolt::ZOLT_ImgD[90] = 16;
    zolt::ZOLT_ImgW[90] = 128;
    zolt::ZOLT_ImgD[68] = 4;
    zolt::ZOLT_ImgD[69] = zolt::ZOLT_ImgD[82] = zolt::ZOLT_ImgD[74] = 1;
    zolt::ZOLT_Scale = 1;
    zolt::ZOLT_Orientation = 0;
    Lift();
  }
  void TearDown() override { Lift(); }

  void Press(int key) {
    Harness::Hold(key);
    h.Update();
    Harness::Hold(key, false);
    h.Update();
  }
  static void Touch(float x, float y) { input::device->TouchEvent(ZuGameEvent::TouchDown, 0, x, y); }
  static void Lift() {
    if (input::device->KeyDown(KEY_TOUCH0)) input::device->TouchEvent(ZuGameEvent::TouchUp, 0, 0, 0);
  }
  void Tap(float x, float y) {
    Touch(x, y);
    h.Update();
    Lift();
    h.Update();
  }

  // y of the selection marker ">" the last update published in the font, or -1.
  static float MarkerY() {
    for (const ImageRecord& r : PublishedImages(99)) {
      if (r.frame == '>' - 32) return r.y;
    }
    return -1;
  }
  // The text of the glyphs published on the line centred at y, left to right.
  static std::string Line(float y) {
    std::string out;
    for (const ImageRecord& r : PublishedImages(99)) {
      if (r.y == y) out += char(r.frame + 32);
    }
    return out;
  }
};

TEST_F(TitleTest, MainMenuKeysStopAtTheEndsAndOnePressDoesOneThing) {
  Press(KEY_UP);
  EXPECT_EQ(pick, 0);
  EXPECT_TRUE(sounds.empty());
  Harness::Hold(KEY_DOWN);
  h.Update(6);  // held: one step
  Harness::ReleaseAll();
  h.Update();
  EXPECT_EQ(pick, 1);
  for (int i = 0; i < 5; ++i) Press(KEY_DOWN);
  EXPECT_EQ(pick, 4);  // "Quit", the last: no wrap
  EXPECT_EQ(sounds, std::vector<int>(4, 98));
  EXPECT_EQ(MarkerY(), 600 - 200 + 4 * 40);
  // The joystick's d-pad drives the same menu.
  Press(KEY_JOY0 + 9);  // up
  EXPECT_EQ(pick, 3);
}

TEST_F(TitleTest, ConfirmHeldFromThePreviousScreenWaitsUntilLetGo) {
  zolt::LockKeys();  // as the end of a game leaves the controls
  Harness::Hold(KEY_ENTER);
  h.Update(5);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(sounds.empty());
  Harness::ReleaseAll();
  h.Update();
  Harness::Hold(KEY_ENTER);
  h.Update();
  EXPECT_EQ(shown, 2);  // "Start Game": the difficulty menu
  EXPECT_EQ(sounds, std::vector<int>{99});
  h.Update(3);  // the same press does not also choose the difficulty
  EXPECT_EQ(zolt::ZOLT_GameMode, 0);
  Harness::ReleaseAll();
  h.Update();
  Press(KEY_ENTER);
  EXPECT_EQ(zolt::ZOLT_GameMode, 10);  // mode 11 started the game in the next update
  EXPECT_EQ(zolt::ZOLT_GameType, 2);
  EXPECT_EQ(zolt::KeyPadMouse, 0);  // chosen with the keyboard
}

TEST_F(TitleTest, FirstTapSelectsOptionsSecondTapOpensIt) {
  const float x = 800 * 0.25f + 30, optionsY = 600 - 200 + 2 * 40;
  Tap(x, optionsY);
  EXPECT_EQ(pick, 2);
  EXPECT_EQ(sounds, std::vector<int>{98});
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuCursor], 0);
  Tap(x, optionsY);
  EXPECT_EQ(sounds, (std::vector<int>{98, 99}));
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuCursor], 128);
  // The options screen runs in place of the menu; once it is left, the menu shows again with
  // "Options" still selected. (Leaving by its controls saves the profile, which this test
  // keeps out of the working directory by clearing the code itself.)
  EXPECT_EQ(zolt::ZOLT_OptCred, 1);
  zolt::ZOLT_OptCred = 0;
  h.Update();
  EXPECT_EQ(MarkerY(), optionsY);
}

TEST_F(TitleTest, DifficultyMenuWrapsAndBackKeepsTheSelection) {
  Press(KEY_ENTER);
  ASSERT_EQ(shown, 2);
  Press(KEY_DOWN);
  Press(KEY_DOWN);
  EXPECT_EQ(level, 0);  // Normal, Hard, then round to Easy
  Press('X');
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(pick, 0);
  EXPECT_EQ(sounds, (std::vector<int>{99, 98, 98, 99}));
  // A tap on the selected difficulty starts it, and the pointer is taken as the control method.
  Press(KEY_ENTER);
  Tap(800 * 0.25f + 30, 600 - 144);
  EXPECT_EQ(zolt::ZOLT_GameMode, 10);
  EXPECT_EQ(zolt::ZOLT_GameType, 1);
  EXPECT_EQ(zolt::KeyPadMouse, 2);
}

TEST_F(TitleTest, WithoutQuitTheEntriesStartLower) {
  struct Case {
    int allowName, hasQuit;
    float firstY, spacing;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, 1, 400, 40, {">StartGame", "Name-EnterName", "Options", "Credits", "Quit"}},
      {1, 0, 440, 40, {">StartGame", "Name-EnterName", "Options", "Credits"}},
      // A game without names has a larger column of four entries, 48 pixels apart.
      {0, 1, 408, 48, {">StartGame", "Options", "Credits", "Quit"}},
      {0, 0, 456, 48, {">StartGame", "Options", "Credits"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allowName << c.hasQuit);
    zolt::ZOLT_AllowName = c.allowName;
    zolt::HasQuit = c.hasQuit;
    pick = 0;
    h.Update();
    EXPECT_EQ(MarkerY(), c.firstY);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Line(c.firstY + c.spacing * i), c.lines[i]) << i;
    EXPECT_EQ(Line(c.firstY + c.spacing * c.lines.size()), "");
    for (int i = 0; i < 6; ++i) Press(KEY_DOWN);
    EXPECT_EQ(pick, static_cast<int>(c.lines.size()) - 1);  // the last entry: no wrap
  }
}

using TitleDeathTest = TitleTest;

TEST_F(TitleDeathTest, QuitEndsTheProgramWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (int i = 0; i < 4; ++i) Press(KEY_DOWN);
        Press(KEY_ENTER);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TitleTest, NameEntryFromTheMenuSavesTheNewName) {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  const fs::path scratch = fs::temp_directory_path() / ("gorbulin_title_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  fs::current_path(scratch);
  struct Restore {
    fs::path home, scratch;
    ~Restore() {
      fs::current_path(home);
      fs::remove_all(scratch);
    }
  } restore{home, scratch};

  zolt::ZOLT_Username.fill(0);
  for (int i = 0; i < 4; ++i) zolt::ZOLT_Username[i] = "Name"[i] - 32;
  zolt::ZOLT_MenuPos[zolt::MenuCursor] = 7;
  Press(KEY_DOWN);
  Harness::Hold(KEY_ENTER);
  h.Update();
  EXPECT_EQ(zolt::ZOLT_OptCred, 3);
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuCursor], 0);
  EXPECT_EQ(Line(300 - 128), "EnterYourName");  // the name screen ran in the same update
  h.Update(3);                                   // Enter still held: it does not finish yet
  EXPECT_EQ(zolt::ZOLT_OptCred, 3);
  Harness::ReleaseAll();
  h.Update();
  Press(KEY_UP);
  EXPECT_EQ(zolt::ZOLT_Username[0], 'O' - 32);
  Press(KEY_ENTER);
  EXPECT_EQ(zolt::ZOLT_OptCred, 0);
  EXPECT_EQ(pick, 1);
  EXPECT_EQ(Line(440), ">Name-Oame");
  ASSERT_TRUE(fs::exists(scratch / ".kestlestate"));
  EXPECT_EQ(app::LoadState(), zolt::ProfileText());
}

TEST_F(TitleTest, RecordsOfTheIntroTheBackdropAndTheBoards) {
  zolt::ZOLT_MenuPos[zolt::MenuIntro] = -64;
  zolt::ZOLT_MenuPos[zolt::MenuSlide] = 800 - 32;
  h.Update();
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuIntro], -60);
  ASSERT_EQ(PublishedImages(68).size(), 1u);
  EXPECT_EQ(PublishedImages(68)[0].y, 300 - 8 * 200);
  EXPECT_EQ(PublishedImages(69)[0].y, (16 - 180) * 8);
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuSlide], 800 - 64);  // closing by 32 per update

  h.Update(60);
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuIntro], 140);
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuSlide], 0);
  EXPECT_EQ(PublishedImages(68)[0].x, 400);
  EXPECT_EQ(PublishedImages(68)[0].y, 300);
  EXPECT_EQ(PublishedImages(69)[0].y, 128);
  const std::vector<ImageRecord> icons = PublishedImages(90);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].x, 800 - 64);
  EXPECT_EQ(icons[0].y, 48);
  EXPECT_EQ(icons[0].frame, 10);
  // The backdrop closed: the two triangles meet along the diagonal.
  std::vector<std::vector<float>> triangles;
  for (int n = 0; n < zolt::Bufferup; ++n) {
    const float* r = &zolt::ZOLT_Buffer[n * zolt::kRecordFloats];
    if (r[zolt::Kind] == float(zolt::KindTriangle)) triangles.emplace_back(r + zolt::P1, r + zolt::P1 + 6);
  }
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(triangles[0], (std::vector<float>{-124, -128, 932, 728, -124, 728}));
  EXPECT_EQ(triangles[1], (std::vector<float>{-128, -128, 932, -128, 932, 728}));
  EXPECT_EQ(PublishedImages(82)[0].x, 3 * 800 + 64);  // the score board waits off screen

  // The difficulty menu opens the backdrop and brings the board to the right edge.
  Press(KEY_ENTER);
  h.Update(30);
  EXPECT_EQ(zolt::ZOLT_MenuPos[zolt::MenuSlide], 800);
  EXPECT_EQ(PublishedImages(82)[0].x, 800);
  EXPECT_EQ(PublishedImages(82)[0].y, 600 - 190);
  EXPECT_EQ(PublishedImages(74).size(), 5u);
  const std::vector<ImageRecord> back = PublishedImages(90);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].frame, 11);
  EXPECT_EQ(back[0].x, 64);
}

}  // namespace
