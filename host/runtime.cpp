// runtime.cpp: printing, the fatal error path and the crash reporter.
#include "host/runtime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

void zuPrint(const String& text) {
  std::string utf8 = ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void zuExit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // If the hook returns, _Exit still ends the process with the same status.
  if (zuExitHook) zuExitHook(status);
  std::_Exit(status);
}

void dbg_error(const char* message) {
  zuPrint(S("Kestle Runtime Error : ") + FromBytes(message));
  // An empty String prints as the blank stack-trace line.
  zuPrint(String());  // no stack trace is recorded
  zuExit(-1);
}

void zuError(const String& message) {
  if (message.empty()) {
    // A quit hook that throws leaves here, so zuExit(0) is skipped. An empty message never reaches
    // dbg_error.
    if (zuQuitHook) zuQuitHook();
    zuExit(0);
  }
  dbg_error(Narrow(message).c_str());
}

const char* SignalMessage(int signal) {
  switch (signal) {
    case SIGILL: return "Illegal instruction";
    case SIGFPE: return "Floating point exception";
    case SIGSEGV: return "Memory access violation";
    default: return "Unknown signal";
  }
}

namespace {
// Runs inside the signal handler. dbg_error never returns, so the faulting instruction is not
// retried.
void CrashHandler(int signal) { dbg_error(SignalMessage(signal)); }
}  // namespace

void InstallCrashHandlers() {
  std::signal(SIGSEGV, CrashHandler);
  std::signal(SIGILL, CrashHandler);
  std::signal(SIGFPE, CrashHandler);
}
