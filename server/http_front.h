// http_front.h: the score server's HTTP side: the listening socket, the accept loop, a pool of
// worker threads, and per connection the guards cpp-httplib lacks (a 5-second deadline for the
// whole request head, an 8 KiB request line) before httplib parses, routes and answers.
//
// Every connection carries one request and is closed after the answer: the game reads a reply
// until the server closes. Run() blocks on the calling thread; Stop() may come from any thread
// and lets the requests in progress finish.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "server/score_service.h"

namespace scoreserver {

struct FrontOptions {
  std::string host = "127.0.0.1";
  int port = 8527;                     // 0 picks a free port (see Port())
  int threads = 32;                    // connections served at the same time
  int headDeadlineMs = 5000;           // the whole request head must arrive within this
  size_t maxRequestLine = 8192;        // bytes, line feed excluded
  size_t maxHead = 16384;              // bytes of request line and headers together
};

class HttpFront {
 public:
  HttpFront(ScoreService& service, FrontOptions options);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds and listens; false with a message on failure.
  bool Listen(std::string& error);
  // The bound port (useful with port 0).
  int Port() const { return boundPort_; }
  // Accepts and serves until Stop(); returns once every accepted connection is answered.
  void Run();
  // Asks Run() to stop accepting. Only writes to a descriptor, so a signal handler may call it.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int boundPort_ = 0;
};

}  // namespace scoreserver
