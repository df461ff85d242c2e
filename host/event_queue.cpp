// event_queue.cpp: the input event queue's storage and what each event is to the hand-over.
#include "host/event_queue.h"

namespace {
constexpr int kKeyCount = 512;
constexpr int kTouchKey0 = 384;  // touches are keys 384..415, mouse buttons 1..3
constexpr int kTouchCount = 32;
}  // namespace

bool ZuEventQueue::Push(const ZuInputEvent& e) {
  const bool move = (e.source == ZuInputEvent::Mouse && e.event == ZuGameEvent::MouseMove) ||
                    (e.source == ZuInputEvent::Touch && e.event == ZuGameEvent::TouchMove);
  if (move && _count > 0) {
    // Only the last position of a run of moves matters to the game, which reads positions as
    // states; keeping one bounds the queue while a window away from focus is hovered.
    ZuInputEvent& last = _ring[(_head + _count - 1) % kCapacity];
    if (last.source == e.source && last.event == e.event && last.data == e.data) {
      last = e;
      return true;
    }
  }
  if (_count == kCapacity) return false;
  _ring[(_head + _count) % kCapacity] = e;
  ++_count;
  return true;
}

bool ZuEventQueue::PressPending(int key) const {
  for (int i = _count - 1; i >= 0; --i) {
    const ZuInputEvent& e = _ring[(_head + i) % kCapacity];
    const Kind k = Classify(e);
    if (k.key != key) continue;
    const bool down = e.event == ZuGameEvent::KeyDown || e.event == ZuGameEvent::MouseDown ||
                      e.event == ZuGameEvent::TouchDown;
    const bool up = e.event == ZuGameEvent::KeyUp || e.event == ZuGameEvent::MouseUp ||
                    e.event == ZuGameEvent::TouchUp;
    if (down) return true;
    if (up) return false;
  }
  return false;
}

void ZuEventQueue::Released(int key) {
  if (key >= 0 && key < kKeyCount) _down.reset(static_cast<size_t>(key));
}

ZuEventQueue::Kind ZuEventQueue::Classify(const ZuInputEvent& e) const {
  Kind k;
  bool down = false, up = false;
  switch (e.source) {
    case ZuInputEvent::Key:
      if (e.event == ZuGameEvent::KeyDown || e.event == ZuGameEvent::KeyUp) {
        k.key = e.data;
        down = e.event == ZuGameEvent::KeyDown;
        up = !down;
      }
      break;
    case ZuInputEvent::Mouse:
      k.pointer = 0;
      if (e.event == ZuGameEvent::MouseMove) {
        k.move = true;
      } else if (e.event == ZuGameEvent::MouseDown || e.event == ZuGameEvent::MouseUp) {
        k.key = 1 + e.data;
        down = e.event == ZuGameEvent::MouseDown;
        up = !down;
      }
      break;
    case ZuInputEvent::Touch:
      if (e.data < 0 || e.data >= kTouchCount) break;  // a finger the device does not track
      k.pointer = e.data;
      if (e.event == ZuGameEvent::TouchMove) {
        k.move = true;
      } else if (e.event == ZuGameEvent::TouchDown || e.event == ZuGameEvent::TouchUp) {
        k.key = kTouchKey0 + e.data;
        down = e.event == ZuGameEvent::TouchDown;
        up = !down;
      }
      break;
    case ZuInputEvent::Motion:
      break;
  }
  if (k.key < 0 || k.key >= kKeyCount) {
    k.key = -1;  // no key the input device keeps: neither a press nor a release to it
    return k;
  }
  // A key that is down already going down again is the keyboard's repeat, not a press; a key
  // going up that is not down changes nothing the game reads.
  const bool isDown = _down.test(static_cast<size_t>(k.key));
  k.press = down && !isDown;
  k.release = up && isDown;
  return k;
}

ZuInputEvent ZuEventQueue::TakeFront(const Kind& k) {
  const ZuInputEvent e = _ring[_head];
  _head = (_head + 1) % kCapacity;
  --_count;
  if (k.press) _down.set(static_cast<size_t>(k.key));
  if (k.release) _down.reset(static_cast<size_t>(k.key));
  return e;
}
