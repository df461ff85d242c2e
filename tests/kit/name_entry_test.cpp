// name_entry_test.cpp: the name entry screen: stepping characters with its repeat timing, the
// cursor keys, touch, finishing, and the records it queues.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "kit/menu.h"
#include "kit/screens/name_entry.h"
#include "kit/scores.h"
#include "kit/sound.h"
#include "kit_support.h"

using namespace zolt;
using kittest::Queued;

namespace {

std::vector<int> sounds;

int Code(char c) { return c - 32; }

class NameEntryTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ZOLT_Font = 99;
    ZOLT_ImgD[99] = 128;
    ZOLT_ImgD[90] = 16;
    ZOLT_ImgW[90] = 128;
    ZOLT_ImgD[81] = 49;
    ZOLT_Scale = 1;
    ZOLT_OptCred = 3;
    ZOLT_ForceSend = 0;
    ZOLT_Username.fill(0);
    SetName("Name");
    ZOLT_MenuPos[MenuCursor] = 0;
    sounds.clear();
    PlaySFXObserver = [](int slot) { sounds.push_back(slot); };
    // Finishing saves the profile into the working directory: keep it in a scratch folder.
    home = std::filesystem::current_path();
    scratch = std::filesystem::temp_directory_path() / ("gorbulin_name_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
  }
  void TearDown() override {
    PlaySFXObserver = nullptr;
    std::filesystem::current_path(home);
    std::filesystem::remove_all(scratch);
    KitTest::TearDown();
  }

  static void SetName(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) ZOLT_Username[i] = Code(name[i]);
  }
  static std::string Name() {
    std::string out;
    for (int i = 0; i < 13; ++i) out += char(ZOLT_Username[i] + 32);
    return out;
  }
  int& cursor = ZOLT_MenuPos[MenuCursor];

  // One update of the screen as the game runs it.
  void Step() {
    BeginUpdate();
    EnterName(0);
    EndUpdate();
  }
  // Presses a key for one update and lets it go for one.
  void Press(int key) {
    Hold(key);
    Step();
    Hold(key, false);
    Step();
  }
  void Touch(float x, float y) {
    input->TouchEvent(ZuGameEvent::TouchDown, 0, x, y);
  }
  void Lift() { input->TouchEvent(ZuGameEvent::TouchUp, 0, 0, 0); }

  std::filesystem::path home, scratch;
};

TEST(NameStep, CharacterSetRules) {
  struct Case {
    char from, up, down;
  };
  const Case cases[] = {
      {' ', 'A', '9'}, {'A', 'B', '@'}, {'Z', '[', 'Y'}, {'`', 'a', '_'}, {'~', 'A', '}'},
      {'!', '"', '~'}, {'@', 'A', ' '}, {'9', ':', '8'}, {'>', ' ', '='}, {'0', '1', '/'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(NameStepUp(Code(c.from)), Code(c.up));
    EXPECT_EQ(NameStepDown(Code(c.from)), Code(c.down));
  }
  // A value no font character has (a damaged profile) steps as a space would.
  for (int bad : {-5, 95, 500}) {
    EXPECT_EQ(NameStepUp(bad), Code('A'));
    EXPECT_EQ(NameStepDown(bad), Code('9'));
  }
  // Up from 'A' runs through 'A'..'~' and back to 'A'; '?' never appears.
  int c = Code('A'), steps = 0;
  do {
    c = NameStepUp(c);
    ++steps;
    ASSERT_NE(c, Code('?'));
  } while (c != Code('A') && steps < 200);
  EXPECT_EQ(steps, 62);
}

TEST_F(NameEntryTest, HoldingUpStepsAtOnceThenAfter30Then15ThenEvery2) {
  SetName(" ");
  Step();  // nothing held: the repeat delay starts at 30
  Hold(KEY_UP);
  std::vector<int> stepsAt;
  int last = ZOLT_Username[0];
  for (int u = 1; u <= 60; ++u) {
    Step();
    if (ZOLT_Username[0] != last) stepsAt.push_back(u);
    last = ZOLT_Username[0];
  }
  EXPECT_EQ(stepsAt, (std::vector<int>{1, 31, 46, 48, 50, 52, 54, 56, 58, 60}));
  EXPECT_EQ(Name()[0], 'J');
  EXPECT_EQ(sounds.size(), stepsAt.size());
  // Letting go and pressing again steps at once; down on a space gives '9'.
  Hold(KEY_UP, false);
  Step();
  SetName(" ");
  Hold(KEY_DOWN);
  Step();
  EXPECT_EQ(Name()[0], '9');
}

TEST_F(NameEntryTest, CursorKeysWrapDeleteAndAdvance) {
  struct Case {
    const char* name;
    int cursor;
    int key;
    int cursorAfter;
    const char* nameAfter;
  };
  const Case cases[] = {
      {"ABC", 12, KEY_RIGHT, 0, "ABC"},
      {"ABC", 0, KEY_LEFT, 12, "ABC"},
      {"ABC", 0, 'X', 0, " BC"},        // delete on the first box stays there
      {"ABC", 2, 'X', 1, "AB "},        // delete clears and moves left
      {"A", 0, 'Z', 1, "AA"},           // advance onto a space copies the character left
      {"AB", 0, 'Z', 1, "AB"},          // a character that is there stays
      {"ABCDEFGHIJKLM", 12, 'Z', 12, "ABCDEFGHIJKLM"},  // the last box: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " key " + std::to_string(c.key));
    ZOLT_Username.fill(0);
    SetName(c.name);
    cursor = c.cursor;
    kdis[0] = 0;
    sounds.clear();
    Press(c.key);
    EXPECT_EQ(cursor, c.cursorAfter);
    std::string want = c.nameAfter;
    want.resize(13, ' ');
    EXPECT_EQ(Name(), want);
    EXPECT_EQ(sounds, std::vector<int>{98});
    EXPECT_EQ(ZOLT_OptCred, 3);
  }
  // One press moves once however long it is held.
  cursor = 4;
  Hold(KEY_RIGHT);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(cursor, 5);
}

TEST_F(NameEntryTest, EnterFinishesWithoutAdvancingAndSavesTheProfile) {
  SetName("Bob");
  cursor = 1;
  Press(KEY_ENTER);
  EXPECT_EQ(cursor, 1);
  EXPECT_EQ(ZOLT_OptCred, 0);
  EXPECT_EQ(ZOLT_ForceSend, 1);
  EXPECT_EQ(sounds, std::vector<int>{99});
  EXPECT_EQ(kdis[0], 0);  // let go: the lock opened again on the second update
  const String saved = app::LoadState();
  EXPECT_EQ(saved, ProfileText());
  EXPECT_TRUE(std::filesystem::exists(scratch / ".kestlestate"));

  // The fourth button and the back control finish too; confirm on its own advances.
  for (int key : {int('V'), int(KEY_ESCAPE)}) {
    ZOLT_OptCred = 3;
    Press(key);
    EXPECT_EQ(ZOLT_OptCred, 0) << key;
  }
  ZOLT_OptCred = 3;
  Press('Z');
  EXPECT_EQ(ZOLT_OptCred, 3);
  EXPECT_EQ(cursor, 2);
}

TEST_F(NameEntryTest, PressesFromThePreviousScreenWaitUntilLetGo) {
  LockKeys();  // as the main menu leaves it
  // The pointer that chose the menu entry happens to lie on the up arrow, and Enter is held.
  const float arrowX = 400 - 192 - 8, arrowY = 300 - 8 - 60;
  Touch(arrowX, arrowY);
  Hold(KEY_ENTER);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Name().substr(0, 4), "Name");
  EXPECT_EQ(ZOLT_OptCred, 3);
  Hold(KEY_ENTER, false);
  Step();
  EXPECT_EQ(Name().substr(0, 4), "Name");  // still the same press of the pointer
  Lift();
  Step();
  Touch(arrowX, arrowY);
  Step();
  EXPECT_EQ(Name().substr(0, 4), "Oame");
  Lift();
  Step();
  Touch(arrowX, 300 - 8 + 60);  // the lower arrow
  Step();
  EXPECT_EQ(Name().substr(0, 4), "Name");
  Lift();
  Step();
  // A touch on a box moves the cursor there; a touch on Finish finishes.
  Touch(400 - 192 + 32 * 5, 300);
  Step();
  EXPECT_EQ(cursor, 5);
  Lift();
  Step();
  Touch(48, 38);
  Step();
  EXPECT_EQ(ZOLT_OptCred, 0);
  Lift();
}

TEST_F(NameEntryTest, RecordsOfTheBoxesTheArrowsAndTheFinishButton) {
  ZOLT_Username.fill(0);
  SetName("Ab");
  cursor = 1;
  host->now = 0.75;  // the first second of two (and no flash): the joystick picture
  Step();
  std::vector<const float*> rects, glyphs;
  const float* finish = nullptr;
  int tiles = 0;
  for (int n = 0; n < Bufferup; ++n) {
    const float* r = kittest::Published(n);
    if (r[Kind] == float(KindRect)) rects.push_back(r);
    if (r[Kind] == float(KindImage) && r[ImageSlot] == 99) glyphs.push_back(r);
    if (r[Kind] == float(KindImage) && r[ImageSlot] == 81) tiles += r[P3] == 48;
    if (r[Kind] == float(KindImage) && r[ImageSlot] == 90) finish = r;
  }
  EXPECT_EQ(tiles, 16 * 15);
  ASSERT_EQ(rects.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    const bool raised = i == 1;
    EXPECT_EQ(rects[i][P1], 400 - 192 + 32 * i - 16);
    EXPECT_EQ(rects[i][P2], (raised ? 292 : 300) - 16);
    EXPECT_EQ(rects[i][P3], 30);
    EXPECT_EQ(rects[i][StyleGreen], raised ? 200 : 100);
    EXPECT_FLOAT_EQ(rects[i][StyleAlpha], raised ? 0.75f : 0.5f);
  }
  // The characters: frames of the font at (x + 8, y - 8), the cursor's raised too.
  auto glyphAt = [&](float x, float y) {
    for (const float* g : glyphs) {
      if (g[P1] == x && g[P2] == y) return int(g[P3]);
    }
    return -1;
  };
  EXPECT_EQ(glyphAt(400 - 192 + 8, 292), Code('A'));
  EXPECT_EQ(glyphAt(400 - 160 + 8, 284), Code('b'));
  EXPECT_EQ(glyphAt(400 - 128 + 8, 292), 0);
  // The arrows stand above and below the cursor box, turned a quarter.
  int arrows = 0;
  for (const float* g : glyphs) {
    if (g[StyleRotation] == 90 && (g[P3] == Code('>') || g[P3] == Code('<'))) ++arrows;
  }
  EXPECT_EQ(arrows, 2);
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish[P1], 48);
  EXPECT_EQ(finish[P2], 38);
  EXPECT_EQ(finish[P3], 11);
  EXPECT_EQ(KeyPadMouse, 1);
  // The fourth button's picture: the joystick's in the first second of two, then the keyboard's.
  auto buttonPicture = [&] {
    for (int n = 0; n < Bufferup; ++n) {
      const float* r = kittest::Published(n);
      if (r[Kind] == float(KindImage) && r[ImageSlot] == 99 && r[P2] == 66) return int(r[P3]);
    }
    return -1;
  };
  EXPECT_EQ(buttonPicture(), 99);
  host->now = 1.5;
  Step();
  EXPECT_EQ(KeyPadMouse, 0);
  EXPECT_EQ(buttonPicture(), 115);
}

}  // namespace
