// runtime.h: printing, fatal runtime errors and the uncaught-exception path of the framework.
#pragma once

#include "host/zu_string.h"

// An exception of the translated program. Anything thrown as ThrowableObject* that reaches
// the host's guarded dispatch ends the process through ZuGame::Die.
struct ThrowableObject {
  virtual ~ThrowableObject() = default;
};

// Writes the text as UTF-8 and a line feed to standard output, and flushes.
void zuPrint(const String& text);

// A programming error. An empty message ends the process at once with status 0 (this is how
// the program quits); any other message prints "Kestle Runtime Error : " + message, then the
// (empty) stack trace line, and ends the process with status -1.
[[noreturn]] void zuError(const String& message);
// Runs when the program quits through zuError(""), just before the process ends: a recorded
// or replayed run closes its journal and prints its digest there. Unset in a normal run. It
// may throw to leave the game instead (the fuzz front end does).
inline void (*zuQuitHook)() = nullptr;

// Reports a runtime error by message and ends the process with status -1. No debugger is ever
// attached to this build, so the stop handshake reduces to the exit.
[[noreturn]] void dbg_error(const char* message);

// Ends the process with the given status at once, after flushing standard output and error
// (no destructors or exit handlers run: the devices may be in any state).
[[noreturn]] void zuExit(int status);
// Set by a host whose program cannot simply end (the browser's page, which a player expects to
// stay usable): zuExit hands it the status after flushing, and it must not return.
inline void (*zuExitHook)(int status) = nullptr;

// Installs the crash reporter for SIGSEGV, SIGILL and SIGFPE: each is reported through
// dbg_error with its own message ("Memory access violation", "Illegal instruction",
// "Floating point exception").
void InstallCrashHandlers();
// The message the crash reporter gives for a signal ("Unknown signal" for any other).
const char* SignalMessage(int signal);

// One step of the collector. Framework objects are reference counted, so nothing is left to do.
inline void gc_collect() {}
