// main_menu.cpp: the title screen's menus: the main menu's entry column and the difficulty
// list menu.
#include "kit/screens/main_menu.h"

#include <array>
#include <vector>

#include "app/app.h"
#include "kit/controls.h"
#include "kit/draw.h"
#include "kit/frame.h"
#include "kit/menu.h"
#include "kit/modes.h"
#include "kit/profile.h"
#include "kit/text.h"

namespace zolt {

// --- Main menu column ---

namespace {

enum class Entry { StartGame, Name, Options, Credits, Quit };

// Where the column stands and how large it is written.
struct ColumnLayout {
  float size;   // text size
  int height;   // button height (the pointer box is 8 pixels less)
  int spacing;  // virtual pixels between entries
  int top;      // y of the first entry
};

String EntryLabel(Entry entry) {
  switch (entry) {
    case Entry::StartGame: return S("Start Game");
    case Entry::Name: return S("Name - ") + MyName();
    case Entry::Options: return S("Options");
    case Entry::Credits: return S("Credits");
    case Entry::Quit: return S("Quit");
  }
  return String();
}

void RunEntry(Entry entry) {
  switch (entry) {
    case Entry::StartGame:
      ZOLT_MenuPos[MenuShown] = 2;
      break;
    case Entry::Name:
      ZOLT_OptCred = 3;
      ZOLT_MenuPos[MenuCursor] = 0;
      break;
    case Entry::Options:
      ZOLT_OptCred = 1;
      ZOLT_MenuPos[MenuCursor] = 128;  // the options list glides in from its top
      break;
    case Entry::Credits:
      ZOLT_OptCred = 2;
      break;
    case Entry::Quit:
      app::EndApp();  // ends the program at once with status 0
  }
}

// One update of a column of entries: drawn first, then the pointer, the keys (no wrap) and
// confirm; at most one entry acts, because acting takes the press.
void RunColumn(std::span<const Entry> entries, const ColumnLayout& layout) {
  ResetDraw();
  SetSize(layout.size);
  int& selected = ZOLT_MenuPos[MenuMainPick];
  const int count = static_cast<int>(entries.size());
  const float x = jscrw * 0.25f;

  std::array<bool, 5> pointed{};
  for (int i = 0; i < count; ++i) {
    const float y = static_cast<float>(layout.top + layout.spacing * i);
    pointed[i] = TBut(x, y, EntryLabel(entries[i]), selected == i ? 1 : 0, layout.height) == 1;
  }

  std::array<bool, 5> chosen{};
  for (int i = 0; i < count; ++i) chosen[i] = TapToChoose(pointed[i], i, selected);
  StepSelection(selected, count, false);
  if (PlayKey(CtlButton1, -2) != 0 && selected >= 0 && selected < count) chosen[selected] = true;
  FreePressWhenIdle({CtlUp, CtlDown, CtlButton1, CtlButton2});

  for (int i = 0; i < count; ++i) {
    if (!chosen[i] || !PressFree()) continue;
    TakePress(kSoundChoose);
    RunEntry(entries[i]);
  }
}

}  // namespace

int Menu_A_Plus() {
  static constexpr Entry kWithQuit[] = {Entry::StartGame, Entry::Name, Entry::Options, Entry::Credits,
                                        Entry::Quit};
  const bool quit = HasQuit == 1;
  RunColumn(std::span(kWithQuit, quit ? 5 : 4), {0.75f, 40, 40, jscrh - (quit ? 200 : 160)});
  return 0;
}

int Menu_A() {
  static constexpr Entry kWithQuit[] = {Entry::StartGame, Entry::Options, Entry::Credits, Entry::Quit};
  const bool quit = HasQuit == 1;
  RunColumn(std::span(kWithQuit, quit ? 4 : 3), {1, 48, 48, jscrh - (quit ? 192 : 144)});
  return 0;
}

// --- Difficulty menu ---

int Menu_Basic(std::span<const String> items) {
  const int count = static_cast<int>(items.size());
  ZOLT_Levels = count;
  ZOLT_MenuPos[MenuSlide] += 32;  // the backdrop opens while this menu shows
  ResetDraw();
  ZOLT_MenuPos[MenuLevelCount] = count;
  int result = -1;
  int& selected = ZOLT_MenuPos[MenuLevelPick];
  const float x = jscrw * 0.25f;

  // Drawn first, all with the selection as it stood when the update began.
  std::vector<bool> pointed(items.size());
  for (int i = 0; i < count; ++i) {
    const float y = static_cast<float>(jscrh - 48 * count + 48 * i);
    pointed[i] = TBut(x, y, items[i], selected == i ? 1 : 0, 48) == 1;
  }

  const bool confirm = PlayKey(CtlButton1, -2) != 0;
  for (int i = 0; i < count; ++i) {
    const bool wasSelected = selected == i;
    const bool tapped = TapToChoose(pointed[i], i, selected);
    if (wasSelected && (tapped || confirm) && PressFree()) {
      result = i + 1;
      TakePress(kSoundChoose);
    }
  }
  StepSelection(selected, count, true);

  // Back to the main menu: the icon at the top left, or the second, third or back button. The
  // selection stays as it was.
  ResetDraw();
  Alpha(0.75f);
  DrawImg(90, 64, 64, 11);
  const bool back = MouseIn_Centered(64, 64, ZOLT_ImgW[90], ZOLT_ImgW[90]) == 1 ||
                    AnyHeld({CtlButton2, CtlButton3, CtlBack});
  if (back && PressFree()) {
    TakePress(kSoundChoose);
    ZOLT_MenuPos[MenuShown] = 1;
  }
  FreePressWhenIdle({CtlUp, CtlDown, CtlButton1, CtlButton2, CtlButton3, CtlBack});
  return result;
}

}  // namespace zolt
