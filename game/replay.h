// replay.h: recording and replaying a whole run of Gorbulin: the run's digest, the start of a
// recorded run, and the replay without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/journal.h"
#include "kit/launch.h"

namespace game {

// A 64-bit FNV-1a digest, as 16 hexadecimal digits, of the world (grid, player, enemies,
// particles and stars, the generator's state, the screens' mode codes and menu state, the
// online tables) and of the profile text the game would save. Two runs that did the same
// thing give the same digest.
std::string RunDigest();

// The journal header for a run with these launch options (the score server's URL resolved as
// the game will resolve it).
journal::Header HeaderFor(const zolt::LaunchOptions& options);
// The launch options a journal's header asks for.
zolt::LaunchOptions OptionsFrom(const journal::Header& header);

// Starts the journal of --record (false, after one line on standard error, when the file
// cannot be written) and the digest at the run's end.
bool StartRecording(const zolt::LaunchOptions& options);
// Runs --replay and returns the exit status: 2 with one line on standard error for a journal
// that cannot be replayed. Without --headless the platform's runInWindow plays it in a window
// (the desktop's GLFW host) and returns the status; without one it runs headless.
int Replay(const zolt::LaunchOptions& options, const std::function<int()>& runInWindow);

// Sets up the end of a recorded or replayed run: when the game quits, the journal is closed
// (or checked) and "digest <hex>" is printed as the last line on standard output.
void InstallDigestAtQuit();

// After a replay's journal has run out without the game quitting (the recording was cut short:
// a crash, a kill, the size limit) or its window was closed: says so on standard error and
// prints the digest. Returns the exit status.
int FinishReplay(journal::PlayResult result);

// Runs the replay that journal::StartReplay began without a window or sound, as fast as the
// machine goes. Returns the exit status (the game quitting ends the process itself).
int RunHeadlessReplay();

// --- The whole game without a window, for the fuzz front end and tests ---
// Where the headless game finds its data folder ("" : beside the executable).
void SetHeadlessDataDirectory(const std::string& directory);
// Plays the bytes as a lenient journal (see journal::StartLenientReplay) through the real game
// on a headless host: the game is created on the first call and created anew in place on each
// later one. At most maxUpdates updates run, afterUpdate after each; the game quitting ends the
// journal there. Nothing else leaves the process but what the game writes itself (the profile
// in the working directory).
void PlayLenient(const uint8_t* data, size_t size, int maxUpdates, const std::function<void()>& afterUpdate);

}  // namespace game
