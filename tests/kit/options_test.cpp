// options_test.cpp: the options screen driven through the control table and the pointer:
// sliders, switches and buttons, scrolling by drag and by selection, and leaving with a save.
#include "kit/screens/options.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/sound.h"
#include "kit_support.h"

using namespace zolt;

namespace {

std::vector<int> sounds;

class OptionsTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    home_ = std::filesystem::current_path();
    scratch_ = std::filesystem::temp_directory_path() / ("gorbulin_options_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_);
    std::filesystem::current_path(scratch_);  // Save writes the state file here
    SetDefaults();
    ZOLT_OptCred = 1;
    ZOLT_MenuPos[kOptScrollTarget] = 128;
    ZOLT_MenuPos[kOptScrollPosition] = 128;  // settled: row r is centred at 128 + 116 r
    sounds.clear();
    PlaySFXObserver = [](int slot) { sounds.push_back(slot); };
  }
  void TearDown() override {
    PlaySFXObserver = nullptr;
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(scratch_);
    KitTest::TearDown();
  }

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      BeginUpdate();
      Options(0);
      EndUpdate();
    }
  }
  // Holds a key for two updates, then lets go for one.
  void Press(int key) {
    Hold(key);
    Step(2);
    Hold(key, false);
    Step();
  }
  void Touch(float x, float y) {
    input->keyDown[KEY_TOUCH0] = input->keyDown[KEY_LMB] = true;
    input->touchX[0] = input->mouseX = x;
    input->touchY[0] = input->mouseY = y;
  }
  void Lift() { input->keyDown[KEY_TOUCH0] = input->keyDown[KEY_LMB] = false; }
  // A tap: held for one update, lifted for one.
  void Tap(float x, float y) {
    Touch(x, y);
    Step();
    Lift();
    Step();
  }
  // Where a row is drawn in the next update (from the scroll position before its easing).
  static float RowY(int row) { return static_cast<float>(ZOLT_MenuPos[kOptScrollPosition] + kOptRowSpacing * row); }

  // The saved state file's field, or "" when none was written.
  std::string SavedField(size_t field) const {
    std::ifstream in(scratch_ / ".kestlestate");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    std::stringstream ss(text);
    for (std::string f; std::getline(ss, f, '|');) fields.push_back(f);
    return field < fields.size() ? fields[field] : "";
  }
  bool Saved() const { return std::filesystem::exists(scratch_ / ".kestlestate"); }

  std::filesystem::path home_, scratch_;
};

TEST_F(OptionsTest, MusicSliderStepsOncePerPressAndConfirmJumpsBetweenItsEnds) {
  ZOLT_MenuPos[kOptSelectedRow] = 3;
  ZOLT_Set[MusicVolume] = 7;
  Hold(KEY_RIGHT);
  Step(5);  // held: one step only
  EXPECT_EQ(ZOLT_Set[MusicVolume], 8);
  Hold(KEY_RIGHT, false);
  Step();
  for (int want : {9, 10, 10}) {
    Press(KEY_RIGHT);
    EXPECT_EQ(ZOLT_Set[MusicVolume], want);
  }
  EXPECT_EQ(sounds, (std::vector<int>{98, 98, 98, 98}));  // the step at the top still sounds

  sounds.clear();
  Press(KEY_ENTER);
  EXPECT_EQ(ZOLT_Set[MusicVolume], 0);
  Press(KEY_ENTER);
  EXPECT_EQ(ZOLT_Set[MusicVolume], 10);
  Press(KEY_LEFT);
  EXPECT_EQ(ZOLT_Set[MusicVolume], 9);
  EXPECT_EQ(sounds, (std::vector<int>{99, 99, 98}));
  EXPECT_EQ(ZOLT_Set[EffectsVolume], 7);  // only the selected row moves
  EXPECT_EQ(ZOLT_OptCred, 1);
  EXPECT_FALSE(Saved());
}

TEST_F(OptionsTest, SwitchesFlipByConfirmAndTheModesFollowThem) {
  struct Case {
    int row, setting;
    int* mode;  // the kit mode that follows the switch, if any
  };
  const Case cases[] = {{4, InvertLeftY, nullptr}, {5, InvertRightY, nullptr},
                        {6, ScreenshotSetting, &ZOLT_ScreenshotMode}, {7, StatsOverlay, &ZOLT_DebugMode}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Scrolled so that the row sits at 476: rows far off the screen are not handled at all.
    ZOLT_MenuPos[kOptScrollTarget] = ZOLT_MenuPos[kOptScrollPosition] = 476 - kOptRowSpacing * c.row;
    ZOLT_MenuPos[kOptSelectedRow] = c.row;
    ZOLT_Set[c.setting] = 0;
    Press(KEY_ENTER);
    EXPECT_EQ(ZOLT_Set[c.setting], 1);
    if (c.mode) {
      EXPECT_EQ(*c.mode, 1);
    }
    Press(KEY_RIGHT);  // the range is 0..1
    EXPECT_EQ(ZOLT_Set[c.setting], 1);
    Press('X');  // the second action button confirms too
    EXPECT_EQ(ZOLT_Set[c.setting], 0);
    if (c.mode) {
      EXPECT_EQ(*c.mode, 0);
    }
  }
}

TEST_F(OptionsTest, TapsSelectFirstThenAct) {
  const float valueX = 400 + 72;  // the centre of a switch's value text
  // A tap on an unselected slider, right on one of its marks, only selects the row.
  ZOLT_Set[EffectsVolume] = 7;
  Tap(400 - 88 + 22 * 2 - 6, RowY(2));
  EXPECT_EQ(ZOLT_MenuPos[kOptSelectedRow], 2);
  EXPECT_EQ(ZOLT_Set[EffectsVolume], 7);
  EXPECT_EQ(sounds, (std::vector<int>{98}));
  // Now selected, a touch on a mark sets that value, and sliding along the marks follows.
  Touch(400 - 88 + 22 * 2 - 6, RowY(2));
  Step();
  EXPECT_EQ(ZOLT_Set[EffectsVolume], 2);
  Touch(400 - 88 + 22 * 9 - 6, RowY(2));
  Step();
  EXPECT_EQ(ZOLT_Set[EffectsVolume], 9);
  Lift();
  Step();

  // A switch: the first tap selects, a tap on its value flips it, a tap elsewhere on its band
  // does nothing more.
  ZOLT_Set[InvertLeftY] = 1;
  Tap(valueX, RowY(4));
  EXPECT_EQ(ZOLT_MenuPos[kOptSelectedRow], 4);
  EXPECT_EQ(ZOLT_Set[InvertLeftY], 1);
  Tap(valueX, RowY(4));
  EXPECT_EQ(ZOLT_Set[InvertLeftY], 0);
  Tap(200, RowY(4));
  EXPECT_EQ(ZOLT_Set[InvertLeftY], 0);

  // "Fullscreen [F11]": taps only select it; confirm toggles the window mode.
  Tap(300, RowY(1));
  Tap(300, RowY(1));
  EXPECT_EQ(ZOLT_MenuPos[kOptSelectedRow], 1);
  EXPECT_TRUE(host->windowRequests.empty());
  EXPECT_EQ(ZOLT_Fullscreen, 0);
  Press(KEY_SPACE);
  ASSERT_EQ(host->windowRequests.size(), 1u);
  EXPECT_EQ(host->windowRequests[0].flags, 1);
  EXPECT_EQ(ZOLT_Fullscreen, 1);
  EXPECT_EQ(ZOLT_OptCred, 1);
  SetDeviceSize(800, 600);  // pointer positions stay one virtual pixel per device pixel

  // "Back": the first tap selects, the second leaves and saves.
  Tap(300, RowY(0));
  EXPECT_EQ(ZOLT_OptCred, 1);
  EXPECT_FALSE(Saved());
  sounds.clear();
  Touch(300, RowY(0));
  Step();
  EXPECT_EQ(ZOLT_OptCred, 0);
  EXPECT_EQ(sounds, (std::vector<int>{99}));
  EXPECT_EQ(SavedField(1 + EffectsVolume), "9");
  EXPECT_EQ(SavedField(1 + InvertLeftY), "0");
}

TEST_F(OptionsTest, BackControlLeavesAndSavesOnceLetGoSinceTheScreenOpened) {
  ZOLT_MenuPos[kOptSelectedRow] = 3;
  ZOLT_Set[MusicVolume] = 7;
  for (int i = 0; i < 3; ++i) Press(KEY_LEFT);
  LockKeys();  // the press that opened the screen
  Hold(KEY_ESCAPE);
  Step(3);
  EXPECT_EQ(ZOLT_OptCred, 1);
  Hold(KEY_ESCAPE, false);
  Step();
  sounds.clear();
  Hold(KEY_ESCAPE);
  Step();
  EXPECT_EQ(ZOLT_OptCred, 0);
  EXPECT_EQ(sounds, (std::vector<int>{99}));
  EXPECT_EQ(SavedField(1 + MusicVolume), "4");
  EXPECT_EQ(ZOLT_MenuPos[kOptSelectedRow], 3);  // only the "Back" row resets the selection
}

TEST_F(OptionsTest, DragFeedsTheVelocityAndPastThreeStopsFollowingTheSelection) {
  // Held left of the rows, moving down one pixel per update.
  float y = 300;
  Touch(20, y);
  Step();
  EXPECT_EQ(kdis[kOptPointerState], -1);
  const int velocities[] = {2, 3, 4};  // decays by 1, gains 2 x 1
  for (int want : velocities) {
    Touch(20, y += 1);
    Step();
    EXPECT_EQ(ZOLT_MenuPos[kOptScrollVelocity], want);
    EXPECT_EQ(kdis[kOptNoFollow], want > 3 ? 1 : 0);
  }
  // A fast drag never scrolls more than 8 per update.
  for (int i = 0; i < 5; ++i) {
    const int before = ZOLT_MenuPos[kOptScrollTarget];
    Touch(20, y += 40);
    Step();
    EXPECT_LE(ZOLT_MenuPos[kOptScrollVelocity], 8);
    EXPECT_LE(ZOLT_MenuPos[kOptScrollTarget] - std::min(before, 128), 8);
  }
  // Nor does a swipe across the pointer's whole range, either way.
  for (float far : {1e10f, -1e10f, 1e10f}) {
    Touch(20, far);
    Step();
    EXPECT_EQ(ZOLT_MenuPos[kOptScrollVelocity], far > 0 ? 8 : -8);
  }
  Lift();
  Step();

  // Not following: the selected row may sit off the bottom edge; a key press follows again.
  ZOLT_MenuPos[kOptScrollVelocity] = 0;
  ZOLT_MenuPos[kOptScrollTarget] = ZOLT_MenuPos[kOptScrollPosition] = 128;
  ZOLT_MenuPos[kOptSelectedRow] = 6;  // y = 824, below the screen
  Step(10);
  EXPECT_EQ(ZOLT_MenuPos[kOptScrollTarget], 128);
  Press(KEY_DOWN);
  EXPECT_EQ(kdis[kOptNoFollow], 0);
  Step(120);
  const int rowY = ZOLT_MenuPos[kOptScrollPosition] + kOptRowSpacing * 7;
  EXPECT_LT(rowY, 600 - 63);
  EXPECT_GT(rowY, 63);
}

TEST_F(OptionsTest, BottomLimitPushesBackAndTheFirstRowSettlesNoLowerThan128) {
  kdis[kOptNoFollow] = 1;  // no following, to see the limit alone
  ZOLT_MenuPos[kOptScrollTarget] = ZOLT_MenuPos[kOptScrollPosition] = -900;
  Step();
  EXPECT_EQ(ZOLT_MenuPos[kOptScrollTarget], -892);  // 28 is above the middle (300)
  for (int i = 0; i < 200; ++i) Step();
  const int position = ZOLT_MenuPos[kOptScrollPosition];
  EXPECT_EQ(position, ZOLT_MenuPos[kOptScrollTarget]);
  EXPECT_GE(position + 928, 300);
  EXPECT_LT(position + 928, 300 + 8 * 10);  // pushed back only about as far as needed

  // Dragged far down, the list comes back up to 128 and stays there.
  ZOLT_MenuPos[kOptScrollTarget] = ZOLT_MenuPos[kOptScrollPosition] = 400;
  ZOLT_MenuPos[kOptScrollVelocity] = 8;
  for (int i = 0; i < 200; ++i) Step();
  EXPECT_EQ(ZOLT_MenuPos[kOptScrollPosition], 128);
  EXPECT_EQ(ZOLT_MenuPos[kOptScrollTarget], 128);
}

TEST_F(OptionsTest, RowsDrawTheirValueTextsAndSkipWhenFarOffScreen) {
  ZOLT_Font = 99;
  ZOLT_ImgD[99] = 128;
  ZOLT_ImgD[81] = 49;
  ZOLT_Set[ScreenshotSetting] = 1;
  ZOLT_Set[InvertLeftY] = 0;
  ZOLT_MenuPos[kOptScrollTarget] = ZOLT_MenuPos[kOptScrollPosition] = -200;  // rows 0 and 1 off the top
  BeginUpdate();
  Options(0);
  // Glyphs of the font on a line centred at y, as text.
  auto line = [](float y) {
    std::string s;
    for (int n = 0; n < Sprtup; ++n) {
      const float* r = kittest::Queued(n);
      if (r[Kind] == static_cast<float>(KindImage) && r[ImageSlot] == 99 && std::fabs(r[P2] - y) < 0.5f) {
        s += static_cast<char>(r[P3] + 32);
      }
    }
    return s;
  };
  EXPECT_EQ(line(-200 + 116 * 6 - 8), "On");
  EXPECT_EQ(line(-200 + 116 * 4 - 8), "Standard");
  EXPECT_EQ(line(-200 - 44), "");  // "Back" is more than 96 above the screen
  // The row icons in order, and the slider's "#" at the effects volume.
  std::vector<int> icons;
  for (int n = 0; n < Sprtup; ++n) {
    const float* r = kittest::Queued(n);
    if (r[Kind] == static_cast<float>(KindImage) && r[ImageSlot] == 81 && r[P3] != 48) icons.push_back(static_cast<int>(r[P3]));
  }
  EXPECT_EQ(icons, (std::vector<int>{3, 1, 2, 4, 5, 3, 47}));
  EXPECT_EQ(line(-200 + 116 * 2 + 2), ".#");  // the lowest mark shares the line of "#" (7)
  EndUpdate();
}

}  // namespace
