// runtime.cpp: printing and the fatal error path.
#include "host/runtime.h"

#include <cstdio>
#include <cstdlib>

void zuPrint(const String& text) {
  std::string utf8 = ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void dbg_error(const char* message) {
  zuPrint(S("Kestle Runtime Error : ") + FromBytes(message));
  zuPrint(String());  // no stack trace is recorded
  std::fflush(stdout);
  std::_Exit(-1);
}

void zuError(const String& message) {
  if (message.empty()) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  dbg_error(Narrow(message).c_str());
}
