// http_front.h: the score server's HTTP side: the listening socket, one thread that accepts and
// reads every request head, and a pool of worker threads for the requests that need the store.
//
// The accepting thread reads heads from all connections at once without blocking, checks them
// (a 5-second deadline for the whole head, an 8 KiB request line, a 16 KiB head, GET or HEAD
// only and no body) and writes every refusal itself, as it serves the leaderboard page and its
// JSON while they are current. A worker only ever gets a complete score request (or a
// leaderboard that must be read again), which it answers at once: no client can hold one by
// sending slowly, sending half a request or not reading its answer. The memory unfinished heads
// hold together has a cap; past it the oldest are closed.
//
// Every connection carries one request and is closed after the answer: the game reads a reply
// until the server closes. Run() blocks on the calling thread; Stop() may come from any thread
// and lets the requests in progress finish.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/client_address.h"
#include "server/score_service.h"
#include "server/static_site.h"

namespace scoreserver {

struct FrontOptions {
  std::string host = "127.0.0.1";
  int port = 8527;                     // 0 picks a free port (see Port())
  int threads = 32;                    // score requests served at the same time
  int headDeadlineMs = 5000;           // the whole request head must arrive within this
  size_t maxRequestLine = 8192;        // bytes, line end (CR LF or LF) excluded
  size_t maxHead = 16384;              // bytes of request line and headers together
  size_t headMemory = size_t{24} << 20;  // bytes all unfinished heads may hold together
  size_t maxConnections = 20000;       // open connections at most; more are closed at once
  // The web game's files under /play/ (--web DIR); null: /play/ is no page of this server.
  std::shared_ptr<StaticSite> site;
  // Proxies whose X-Forwarded-For names the client (none: every peer is the client itself).
  TrustedProxies trustedProxies;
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
  // Accepts and serves until Stop(); returns once every accepted request is answered.
  void Run();
  // Asks Run() to stop accepting. Only writes to a descriptor, so a signal handler may call it.
  void Stop();

  // The front's state, shared by the accepting thread and the workers (http_front.cpp).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int boundPort_ = 0;
};

}  // namespace scoreserver
