// name_entry.h: the name entry screen: the player's 13-character name edited one character at
// a time, arcade style, with keys, joysticks or touch.
#pragma once

namespace zolt {

// Lock entries of kdis the screen uses besides the press lock kdis[0].
enum : int {
  NameRepeatWait = 1,   // updates left before a held step key may step again (0: now)
  NameRepeatDelay = 2,  // the next repeat delay: 30, then 15, then 2 while a step key is held
};

// One step of a name character (character code - 32) up or down through the character set:
// up runs A..Z [..` a..z {..~ and back to A, with a space going to A and '>' to a space; down
// runs from a space through 9..0, /..!, ~..A, the at sign and a space again. A value outside
// the font's 0..94 (a damaged profile) steps as a space would.
int NameStepUp(int c);
int NameStepDown(int c);

// One update of the screen (mode is always 0). Finishing (fourth button, back, Enter or the
// Finish button) asks for the scores to be sent with the new name, returns to the main menu
// and saves the profile.
int EnterName(int mode);

}  // namespace zolt
