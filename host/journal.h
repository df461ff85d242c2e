// journal.h: the run journal: everything from outside that decides what the game does, written
// as the game runs (--record) and read back to run the same game again (--replay).
//
// File format, version 1. All integers are LEB128 varints (unsigned) or zigzag varints
// (signed, "zvar"); floats are their 4 IEEE-754 bytes, little-endian; text is a varint byte
// count followed by the bytes.
//   header: the 8 bytes "GORBJRNL", version (varint), the game's version (text), launch flags
//           (varint: 1 fullscreen, 2 seed given), the seed (varint), the score server's base
//           URL (text, empty when sending is off)
//   events: a tag byte, the update number (varint), then the payload
//     'U' an update begins; its number is the previous update's + 1 (the first is 1)
//     'R' a render
//     'K' key event: kind (varint: 1 down, 2 up, 3 character), data (zvar: a key code below
//         512, or a Unicode character)
//     'N' a key event as 'K' that the host made itself during an update (the keys it releases
//         when the game replaces its window); a replay passes it on at that same point
//     'M' mouse event, 'P' touch event: kind (4..6, 7..9), data (zvar: button 0..2 or touch
//         0..31, -1 for a move), x, y (floats, window pixels, finite, at most kMaxPosition
//         either way)
//     'A' motion event: kind, data (zvar), x, y, z (floats, finite, at most kMaxPosition either
//         way)
//     'F' focus: 0 the game was suspended (focus lost or minimised), 1 resumed
//     'J' a joystick read that differs from the previous one of its unit: unit (varint),
//         present (0 or 1); when present: joyx[2], joyy[2], joyz[2] (floats), buttons (varint,
//         bit b for button b)
//     'W' the device size the game sees changed: width, height (varints, pixels)
//     'V' the virtual screen changed: width, height (varints, virtual pixels)
//     'T' a clock reading (milliseconds): zvar difference from the previous reading
//     'D' a date reading: 7 zvars (year, month, day, hour, minute, second, 0)
//     'L' the state file was read: its text as UTF-16 code units (varint count, then 2 bytes
//         each, little-endian)
//     'O' an online reply arrived: HTTP status (zvar), body (as 'L')
//     'E' the run ended (the game quit)
// Every event but 'U' carries the number of the update running or last run when it happened
// (0 before the first). Input from the window system ('K', 'M', 'P', 'A') is written when the
// host hands it to the game, right before the update that sees it (the loop's event queue,
// host/event_queue.h), so a replay passing each one on at its place gives every update the
// input the recorded update had. The file never exceeds kMaxBytes: recording stops there with a message.
//
// Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/zu_string.h"

class ZuGame;

namespace journal {

inline constexpr char kMagic[8] = {'G', 'O', 'R', 'B', 'J', 'R', 'N', 'L'};
inline constexpr int kVersion = 1;
inline constexpr size_t kMaxBytes = size_t{64} << 20;
// Longest text one event may carry (a state file or an online reply); far beyond either.
inline constexpr size_t kMaxTextBytes = size_t{16} << 20;
// Largest pointer, touch or motion value either way, in window pixels: 2^24, beyond any
// position a window system reports (X11's coordinates end at 32767, Wayland's at 8388607), and
// every whole number up to it is exact in a float. A journal holding a value beyond it, or
// one that is not a number, is refused as damaged.
inline constexpr float kMaxPosition = 16777216.0f;

// What the journal holds about the run's start.
struct Header {
  std::string gameVersion;
  bool fullscreen = false;
  bool seedGiven = false;
  int seed = 0;
  std::string scoreUrl;  // resolved base URL; empty: sending off
};

enum class Mode { Off, Recording, Replaying };
Mode CurrentMode();
inline bool Recording() { return CurrentMode() == Mode::Recording; }
inline bool Replaying() { return CurrentMode() == Mode::Replaying; }

// While one exists the journal neither records nor replays: for checks that run the game's
// own code on the side (the fuzz front end's), so that they take nothing from the journal.
class QuietScope {
 public:
  QuietScope();
  ~QuietScope();
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  Mode saved_;
};

// --- Recording ---
// Creates the journal file and writes the header; false with *error set when it cannot.
bool StartRecording(const std::string& path, const Header& header, std::string* error);

// --- Reading ---
// Reads and checks a whole journal (size, magic, version, every event and its update number).
// False with *error set to one line saying what is wrong; nothing is kept then.
bool CheckJournal(const std::string& bytes, Header* header, std::string* error);
// Reads the file and checks it as above, then makes it the journal this run replays. In a
// lenient replay (the fuzz front end) a missing or foreign header is skipped, the events are
// read up to the first malformed one, update numbers are not checked, and whatever the game
// asks that the journal does not answer gets a plain default instead of ending the run.
bool StartReplay(const std::string& path, Header* header, std::string* error);
// Returns whether the bytes began with a whole header (then in *header).
bool StartLenientReplay(const uint8_t* data, size_t size, Header* header);
// Leaves any mode (tests and the fuzz front end run several journals in one process).
void Stop();

// --- The host and the framework report here; each returns what the game is to see ---
// Whether the host may pass on an event that came from its own devices: not in a replay,
// where only the journal's events reach the game.
bool DeviceEventsAllowed();
void Update();  // an update is about to run (recording: flushes the file)
void Render();
void StepEnd();  // the update or render has finished
void Key(int kind, int data);
void Mouse(int kind, int data, float x, float y);
void Touch(int kind, int data, float x, float y);
void Motion(int kind, int data, float x, float y, float z);
void Focus(bool resumed);
// A joystick unit was polled: live is the host's own poll (only called when not replaying).
bool Joystick(int unit, float* joyx, float* joyy, float* joyz, bool* buttons,
              const std::function<bool()>& live);
void DeviceSize(int& width, int& height);
void VirtualScreen(int width, int height);
int Clock(int live);
void Date(std::vector<int>& date);
String StateLoaded(const String& live);
void OnlineReply(int status, const String& body);
// In a replay: the next online reply if the recording received one at this point.
bool NextOnlineReply(int* status, String* body);
// In a replay: passes on the input events the host made itself while the game changed its
// window (keys released in the old window), at the point where the recording got them.
void WindowChanged();
// Recording: everything recorded so far is written out to the file, which then holds a journal
// that replays up to this point (the browser offers it as a download while the game goes on).
void Flush();
// The game is quitting: recording writes the end and closes the file; a replay checks that the
// recording ended here too.
void End();

// The number of the update running or last run (0 before the first).
int UpdateNumber();

// --- Playing a journal back ---
struct PlayHooks {
  std::function<void(int update)> beforeUpdate;  // windowed replay: keeps the pace
  std::function<void()> afterUpdate;             // the fuzz front end checks invariants here
  std::function<void()> afterRender;             // windowed replay: swap and poll events
  std::function<bool()> stopRequested;           // windowed replay: the window was closed
  int maxUpdates = 0;                            // 0: no limit
};
enum class PlayResult { JournalEnded, Stopped, UpdateLimit };
// Runs the started host through the journal's events: updates, renders, input, focus. A game
// that quits on its own leaves through End (and the process, unless a quit hook throws).
PlayResult Play(ZuGame& host, const PlayHooks& hooks);

// The first device size in the replayed journal (for sizing a replay's window), or 0 x 0.
void FirstDeviceSize(int* width, int* height);
// In a replay: the device size the journal last gave the game (true), or false before the
// first one and when not replaying.
bool ReplayedDeviceSize(int* width, int* height);

// A replay that no longer matches this game (or a strict one that cannot go on) ends with one
// line on standard error and status 2.
[[noreturn]] void Fail(const std::string& message);

}  // namespace journal
