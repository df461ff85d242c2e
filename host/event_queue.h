// event_queue.h: input events from the window system, kept in the order they arrived and handed
// to the game's updates so that every press reaches the game, in the order it was made, whatever
// the frame rate.
//
// Who calls what (main thread only):
//   - a host's callbacks push each event as the window system reports it
//     (ZuLoopGame::PostKeyEvent and its siblings, which land in Push);
//   - the loop hands the queue over right before each update (ZuLoopGame::HandOverEvents,
//     which calls HandOver); the events go to the game through the host's guarded dispatch, so
//     the run journal records each one at the update that saw it.
//
// The game reads controls as states once per update, and its menus act on a press only after
// they have seen the controls let go. So an update takes events from the front of the queue
// until the next one would hide a press from the game:
//   1. at most one new press per update (a key, a mouse button or a touch going down; a key's
//      repeat is not a press): a second press, of the same key or another, waits, so a press
//      never overtakes an earlier one and two presses never merge into one;
//   2. a press waits when a release has already gone to this update: the game sees that key let
//      go before anything new is pressed (a release and the next press of one key never share
//      an update);
//   3. a press waits for one update after an update that took a whole tap (a press and its
//      release): the game reads a tap as held for the update it came in, and needs the next one
//      to see it let go;
//   4. a pointer move waits when a press of that pointer was made and let go in this update, so
//      that a quick click is read where it was made.
// Everything else (releases, repeats, characters, moves, motion) goes with the update it comes
// before, and whatever is behind a waiting event waits with it. When the game keeps up, one
// press at a time arrives between two updates and nothing waits; when it runs behind, a burst
// is spread over the catch-up updates of its pass, and what they cannot take waits for the
// next pass.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "host/zu_game_event.h"

// One input event as a window system reports it. Positions are in device pixels.
struct ZuInputEvent {
  enum Source : uint8_t { Key, Mouse, Touch, Motion };
  Source source = Key;
  int event = 0;  // a ZuGameEvent kind
  int data = 0;   // key code, character, button 0..2, finger 0..31, or -1 for a move
  float x = 0, y = 0, z = 0;
};

class ZuEventQueue {
 public:
  // Events waiting at most. Moves of one pointer that follow each other are merged, so only a
  // flood of presses (a script typing a thousand keys at once) fills it; see ZuLoopGame.
  static constexpr int kCapacity = 1024;

  // Appends an event; false when the queue is full (nothing is stored then). A move that
  // directly follows a move of the same pointer replaces that move's position instead.
  bool Push(const ZuInputEvent& e);
  bool Empty() const { return _count == 0; }
  int Size() const { return _count; }
  // Whether the key's last queued event is a press, so that its release, if any, is still to
  // come through the queue. Key codes as the input device numbers them (mouse buttons 1..3,
  // touches 384..415).
  bool PressPending(int key) const;
  // Forgets that the key is down: the host released it outside the queue.
  void Released(int key);

  // Hands to deliver(const ZuInputEvent&), in order, the events that one update takes.
  template <class Deliver>
  void HandOver(Deliver&& deliver);
  // Hands over every queued event at once, without the rules above.
  template <class Deliver>
  void Drain(Deliver&& deliver);

 private:
  // What a queued event is to the hand-over rules.
  struct Kind {
    bool press = false;    // a key, button or touch going down (not a repeat)
    bool release = false;  // one that is down going up
    bool move = false;     // a pointer or touch moving
    int key = -1;          // its input device key code, -1 for none
    int pointer = -1;      // the pointer whose position it sets: 0 the mouse and the first
                           // touch (which mirror each other), 1..31 the other touches
  };
  Kind Classify(const ZuInputEvent& e) const;
  // Takes the front event, keeping the record of keys down up to date.
  ZuInputEvent TakeFront(const Kind& k);

  std::array<ZuInputEvent, kCapacity> _ring{};
  int _head = 0;
  int _count = 0;
  std::bitset<512> _down;   // keys handed over as pressed and not yet released
  bool _tapBefore = false;  // the previous update took a whole tap (rule 3)
};

// --- Inline: the hand-over runs before every update and costs next to nothing when empty ---

template <class Deliver>
void ZuEventQueue::HandOver(Deliver&& deliver) {
  if (_count == 0) {
    _tapBefore = false;
    return;
  }
  // Rule 1 allows one press per update, so one key and one pointer are enough to remember.
  int pressedKey = -1;
  int pressedPointer = -1;
  bool released = false;
  bool tap = false;
  bool pointerTapped = false;
  while (_count > 0) {
    const Kind k = Classify(_ring[_head]);
    if (k.press && (pressedKey >= 0 || released || _tapBefore)) break;
    if (k.move && pointerTapped && k.pointer == pressedPointer) break;
    const ZuInputEvent taken = TakeFront(k);
    if (k.press) {
      pressedKey = k.key;
      pressedPointer = k.pointer;
    }
    if (k.release) {
      released = true;
      if (k.key == pressedKey) {
        tap = true;
        pointerTapped = pressedPointer >= 0;
      }
    }
    deliver(taken);
  }
  _tapBefore = tap;
}

template <class Deliver>
void ZuEventQueue::Drain(Deliver&& deliver) {
  while (_count > 0) deliver(TakeFront(Classify(_ring[_head])));
  _tapBefore = false;
}
