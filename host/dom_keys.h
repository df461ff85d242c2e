// dom_keys.h: the browser's keyboard in the framework's key codes: a KeyboardEvent's `code` (the
// key's place on the keyboard, whatever its layout prints on it) to the code the desktop host
// gives the same key, so that the game reads a browser's keys exactly as a window's.
#pragma once

#include <string_view>

// The framework key code (Windows virtual-key number) of a DOM key code such as "KeyA",
// "ArrowLeft" or "Numpad8"; 0 for keys the desktop host has no code for either (Alt, Meta, the
// keypad's Enter and Equal, Caps Lock, F13 and beyond, media keys).
int DomKeyCode(std::string_view code);

// The character a key press types in the character queue beside its key: the KeyboardEvent's
// `key` when that is one printable character (one UTF-16 unit or a surrogate pair, given as
// UTF-8) and no Control, Alt or Meta modifier is held; else 0. The control characters of
// Backspace, Enter and the like come from KeyToChar, as on the desktop.
int DomKeyChar(std::string_view key, bool control, bool alt, bool meta);
