// zu_game.h: the abstract host (ZuGame), its delegate interface, and the fixed-rate loop
// (ZuLoopGame) with its input event queue.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/event_queue.h"
#include "host/zu_game_event.h"
#include "host/zu_string.h"

struct ThrowableObject;

// The interface through which the host reaches the framework. The base does nothing.
class ZuGameDelegate {
 public:
  virtual ~ZuGameDelegate() = default;
  virtual void StartGame() {}
  virtual void SuspendGame() {}
  virtual void ResumeGame() {}
  virtual void UpdateGame() {}
  virtual void RenderGame() {}
  virtual void KeyEvent(int event, int data) {}
  virtual void MouseEvent(int event, int data, float x, float y) {}
  virtual void TouchEvent(int event, int data, float x, float y) {}
  virtual void MotionEvent(int event, int data, float x, float y, float z) {}
  virtual void DiscardGraphics() {}
};

// A display mode as the host reports it (the three further fields stay 0 on this host).
struct ZuDisplayMode {
  int width = 0;
  int height = 0;
  int depth = 0;
  int format = 0;
  int hertz = 0;
};

// The abstract host. Exactly one instance exists in the program; its constructor stores itself
// in _game (and when a later one is destroyed, _game returns to the one made before it).
// It holds the delegate and the run state, guards every call into the delegate, and provides
// files, paths, the state file, the date and the joystick interface. Platform hosts
// (ZuGlfwGame, and ZuHeadlessGame for tests) override what needs a window or a clock.
class ZuGame {
 public:
  ZuGame();
  virtual ~ZuGame();
  ZuGame(const ZuGame&) = delete;
  ZuGame& operator=(const ZuGame&) = delete;

  static ZuGame* _game;

  virtual void SetDelegate(ZuGameDelegate* delegate);
  virtual ZuGameDelegate* Delegate();
  virtual void SetKeyboardEnabled(bool enabled);
  virtual bool KeyboardEnabled();
  virtual void SetUpdateRate(int updatesPerSecond);
  virtual int UpdateRate();
  virtual bool Started();
  virtual bool Suspended();
  virtual int Millisecs();
  // Fills year, month, day, hour, minute, second, 0 as far as the array reaches.
  virtual void GetDate(std::vector<int>& date);
  // Replaces ./.kestlestate with the UTF-8 encoded state: 0 on success, -1 when the file
  // cannot be created, -2 when not every byte could be written. The file is replaced
  // atomically, so a failure leaves the previous state file as it was.
  virtual int SaveState(const String& state);
  // Why the last SaveState failed, in words (for the caller's message); empty after a success.
  const std::string& SaveStateError() const { return _saveStateError; }
  virtual String LoadState();
  virtual String LoadString(const String& path);
  virtual int CountJoysticks(bool update);
  // joyx, joyy, joyz: two floats each; buttons: 32 flags.
  virtual bool PollJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons);
  // The joystick as the game is to see it: the host's own poll, or in a replay the journal's
  // reading (and while recording, the poll is written to the journal).
  bool ReadJoystick(int port, float* joyx, float* joyy, float* joyz, bool* buttons);
  virtual void OpenUrl(const String& url);
  virtual void SetMouseVisible(bool visible);
  virtual int GetDeviceWidth();
  virtual int GetDeviceHeight();
  // The size in pixels of what the renderer draws into. It is the device size, except where a
  // host shows the device's picture scaled to a window of another size (a replay whose window
  // the window system would not make the recorded size): the picture then fills the window.
  virtual void GetDrawableSize(int* width, int* height);
  virtual void SetDeviceWindow(int width, int height, int flags);
  virtual std::vector<ZuDisplayMode> GetDisplayModes();
  // Null when the host knows no desktop mode.
  virtual std::shared_ptr<ZuDisplayMode> GetDesktopMode();
  virtual void SetSwapInterval(int interval);
  virtual String PathToFilePath(const String& path);
  // Opens the mapped path; null when the mapping is empty or the open fails.
  // The path is handed to the operating system as the bytes ToPathBytes gives: UTF-8, and a
  // path that came from the file system (the executable's directory) exactly as it came.
  FILE* OpenFile(const String& path, const String& mode);
  // The whole file, or null; the byte count goes to *length.
  std::unique_ptr<unsigned char[]> LoadData(const String& path, int* length);
  // Decoded pixels (rows top-down, 8 bits per channel, malloc'ed: free with free()) or null.
  virtual unsigned char* LoadImageData(const String& path, int* width, int* height, int* depth);
  // Interleaved PCM frames (malloc'ed: free with free()) or null.
  virtual unsigned char* LoadAudioData(const String& path, int* length, int* channels, int* format,
                                       int* hertz);
  [[noreturn]] virtual void Die(ThrowableObject* exception);

  // Guarded dispatch to the delegate: each checks its guard, may change a flag, calls the
  // delegate inside a handler for ThrowableObject* and then runs a collector step.
  void StartGame();
  void SuspendGame();
  void ResumeGame();
  void UpdateGame();
  void RenderGame();
  void KeyEvent(int event, int data);
  void MouseEvent(int event, int data, float x, float y);
  void TouchEvent(int event, int data, float x, float y);
  void MotionEvent(int event, int data, float x, float y, float z);
  void DiscardGraphics();

 protected:
  // Calls into the delegate (when there is one) inside the handler that turns an escaping
  // ThrowableObject* into Die, then runs a collector step.
  template <class Call>
  void Dispatch(Call&& call);

  ZuGameDelegate* _delegate = nullptr;
  bool _keyboardEnabled = false;
  int _updateRate = 0;
  bool _started = false;
  bool _suspended = false;
  std::string _saveStateError;
};

// A host that runs the fixed-rate loop. The pass itself is independent of the window system:
// the GLFW host supplies the real clock, sleep, buffer swap and event polling, the headless
// host an injected clock and recorded sleeps.
//
// Input from the window system goes through the loop's event queue (host/event_queue.h): a
// host's callbacks post each event as it comes (PostKeyEvent and its siblings), and the loop
// hands the queued events to the game right before each update (HandOverEvents), by the rules
// that make every press reach the game in the order made. A host that runs its own frame step
// calls HandOverEvents before each of its updates in the same way.
class ZuLoopGame : public ZuGame {
 public:
  ZuLoopGame();

  // Most updates one pass runs to catch up after a stall; time beyond them is dropped.
  static constexpr int kMaxCatchUp = 4;

  // Also restarts the schedule: the next pass begins a fresh one at the then-current time.
  void SetUpdateRate(int updatesPerSecond) override;

  // Most a pass may come before its update is due and still run it, seconds. The desktop's wait
  // ends within a millisecond of the due time (it sleeps whole milliseconds); a browser cannot
  // wait at all and runs a pass per frame of the display, whose frames wander by a millisecond
  // or two: an update due just after a frame runs in it rather than a frame later with another.
  static constexpr double kUpdateSlack = 0.004;

  // One pass of the loop, the frame step every host runs: render and swap once (not while
  // minimised), wait until the next update is due (a host that cannot wait returns at once),
  // take the window system's events, then (unless suspended) one update at rate 0, else the
  // updates that are due: none when the pass came early, else one to four. The desktop host
  // runs it in its own loop, the browser host once per animation frame.
  void LoopPass();
  // Applies the window's focus as seen after event polling: losing focus suspends the game
  // (only once the window has had focus since it was created), regaining it resumes it.
  // A minimised (iconified) window suspends it too, whatever its focus, and a restored one
  // resumes it unless it lost the focus. Both restart the schedule so that no burst of
  // updates follows a pause.
  void FocusChanged(bool focused, bool iconified = false);
  bool Iconified() const { return _iconified; }

  virtual double GetTime() = 0;             // seconds on the loop's clock
  virtual void Sleep(double seconds) = 0;   // waits trunc(seconds * 1000) milliseconds
  virtual void SwapBuffers() = 0;
  virtual void UpdateEvents() = 0;

  double NextUpdate() const { return _nextUpdate; }
  double UpdatePeriod() const { return _updatePeriod; }

  // --- Input from the window system ---
  // Queue an event for the game, as the host's callbacks receive it (positions in device
  // pixels). Nothing is queued before the game has started or while a journal is replayed (the
  // journal's events are the game's input then). Should the queue ever be full, everything in
  // it is handed to the game at once, in order, and the new event queued after it.
  void PostKeyEvent(int event, int data);
  void PostMouseEvent(int event, int data, float x, float y);
  void PostTouchEvent(int event, int data, float x, float y);
  void PostMotionEvent(int event, int data, float x, float y, float z);
  // Hands the game the queued events that the coming update takes (through the guarded
  // dispatch, so the journal records them at this update). LoopPass calls it before each update.
  void HandOverEvents();
  // Events posted and not yet handed over.
  int QueuedEvents() const { return _events.Size(); }

 protected:
  // Lets go of a key when the host replaces its window (the new window never reports the
  // release of a key held in the old one). The release goes to the game at once, unless a
  // press of the key is still queued: then it is queued behind that press.
  void ReleaseKeyOfOldWindow(int key);
  void Deliver(const ZuInputEvent& e);
  void Post(const ZuInputEvent& e);

  ZuEventQueue _events;
  bool _hadFocus = true;
  bool _iconified = false;  // while set nothing is rendered: the window is not on screen
  double _updatePeriod = 0;  // seconds
  double _nextUpdate = 0;    // seconds on the loop's clock; 0 = not scheduled
};
