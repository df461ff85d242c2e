// net_support.h: loopback servers started inside the tests, on ephemeral ports, and helpers
// that dispatch the asynchronous events while they wait.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/async_event.h"
#include "net/http_request.h"

namespace nettest {

// Dispatches until done() holds or the time runs out (a guard against hangs, not a timing
// check); returns done().
inline bool DispatchUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    asyncevent::UpdateAsyncEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A listening TCP socket on 127.0.0.1 and an ephemeral port.
class Listener {
 public:
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 16);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~Listener() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  // Waits for the next connection, dispatching meanwhile; -1 when none came.
  int Accept() {
    int peer = -1;
    DispatchUntil([&] {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) == 1) peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      return peer >= 0;
    });
    return peer;
  }
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  int fd = -1;
  int port = 0;
};

// Reads from a peer until the blank line that ends an HTTP request (or its close), dispatching
// meanwhile: the request text goes out from a connect completion.
inline std::string ReadRequest(int peer) {
  std::string text;
  DispatchUntil([&] {
    pollfd p{peer, POLLIN, 0};
    if (poll(&p, 1, 0) == 1) {
      char chunk[4096];
      const ssize_t n = recv(peer, chunk, sizeof chunk, 0);
      if (n <= 0) return true;
      text.append(chunk, static_cast<size_t>(n));
    }
    return text.find("\r\n\r\n") != std::string::npos;
  });
  return text;
}

inline void Write(int peer, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Records the completions it receives.
class Recorder : public IOnHttpRequestComplete {
 public:
  void OnHttpRequestComplete(std::shared_ptr<HttpRequest> request) override {
    ++calls;
    last = std::move(request);
  }
  int calls = 0;
  std::shared_ptr<HttpRequest> last;
};

// A request that counts the receive completions it is given, so a test can hand the next
// bytes to the server only once the previous ones have been taken in.
class CountingRequest : public HttpRequest {
 public:
  using HttpRequest::HttpRequest;
  void OnReceiveComplete(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                         std::shared_ptr<Socket> s) override {
    ++receives;
    HttpRequest::OnReceiveComplete(std::move(buffer), offset, count, std::move(s));
  }
  int receives = 0;
};

// Sends bytes to the request's connection in the given pieces, each only once the request has
// taken in everything before it, so each piece arrives in a receive of its own. Stops early
// when the request finishes.
inline void FeedInPieces(CountingRequest& request, int peer, const std::string& bytes,
                         const std::function<size_t(size_t at)>& pieceAt) {
  size_t at = 0;
  while (at < bytes.size() && !request.Finished()) {
    const size_t n = std::min(std::max<size_t>(pieceAt(at), 1), bytes.size() - at);
    const int before = request.receives;
    Write(peer, bytes.substr(at, n));
    DispatchUntil([&] { return request.receives > before || request.Finished(); });
    at += n;
  }
}

}  // namespace nettest
