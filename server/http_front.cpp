// http_front.cpp: accept loop, worker pool, request-head guards, routes and the request log.
#include "server/http_front.h"

#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace scoreserver {
namespace {

using Clock = std::chrono::steady_clock;

// An answer must leave within this; a client that does not read it loses its connection.
constexpr int kWriteTimeoutMs = 5000;
// After a refused head, unread request bytes are drained this long before closing, so the
// close does not reset the connection before the client has read the refusal.
constexpr int kDrainMs = 500;
constexpr size_t kDrainBytes = 65536;
// Connections whose head is still arriving; more are closed at once (a flood, not players).
constexpr size_t kMaxReading = 20000;

int64_t UnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch()).count();
}

int MillisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int rc = ::poll(&p, 1, timeoutMs);
    if (rc > 0) return true;
    if (rc == 0 || errno != EINTR) return false;
  }
}

// What one request did, for its log line; set on the worker thread that serves it.
struct RequestLog {
  Clock::time_point start;
  std::string peer;
  std::string note;
};
thread_local RequestLog tLog;

// Control characters and bytes above ASCII in logged text are written as \xNN, so a request
// cannot forge or break log lines.
std::string Printable(std::string_view text, size_t limit = 200) {
  std::string out;
  for (unsigned char c : text.substr(0, limit)) {
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

void LogLine(const std::string& request, int status, size_t bytes, const std::string& note) {
  const int64_t now = UnixMillis();
  const std::time_t seconds = static_cast<std::time_t>(now / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - tLog.start).count();
  char line[1024];
  std::snprintf(line, sizeof line, "%s.%03dZ %s \"%s\" %d %zu %.1fms %s\n", stamp, static_cast<int>(now % 1000),
                tLog.peer.c_str(), request.c_str(), status, bytes, ms, Printable(note).c_str());
  std::fputs(line, stderr);  // one write per line: lines of parallel requests never interleave
}

const char* ReasonLine(int status) {
  switch (status) {
    case 400: return "malformed request";
    case 404: return "no such page";
    case 405: return "method not allowed";
    case 408: return "request not received within the deadline";
    case 413: return "request body not accepted";
    case 414: return "request line too long";
    case 431: return "request headers too long";
    default: return status >= 500 ? "server error" : "request refused";
  }
}

// The connection as httplib reads and writes it: first the request head already read, then the
// socket, every read bounded by the same head deadline.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int fd, std::string buffered, Clock::time_point deadline, std::string ip, int port)
      : fd_(fd), buffered_(std::move(buffered)), deadline_(deadline), ip_(std::move(ip)), port_(port) {}

  bool is_readable() const override { return offset_ < buffered_.size() || WaitFor(fd_, POLLIN, MillisLeft(deadline_)); }
  bool is_writable() const override { return WaitFor(fd_, POLLOUT, kWriteTimeoutMs); }

  ssize_t read(char* ptr, size_t size) override {
    if (offset_ < buffered_.size()) {
      const size_t n = std::min(size, buffered_.size() - offset_);
      std::memcpy(ptr, buffered_.data() + offset_, n);
      offset_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!WaitFor(fd_, POLLIN, MillisLeft(deadline_))) return -1;
    for (;;) {
      const ssize_t n = ::recv(fd_, ptr, size, 0);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    for (;;) {
      const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = ip_;
    port = port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip.clear();
    port = 0;
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  std::string buffered_;
  size_t offset_ = 0;
  Clock::time_point deadline_;
  std::string ip_;
  int port_;
};

// httplib's parsing, routing and answer writing, fed one connection at a time.
class Router : public httplib::Server {
 public:
  explicit Router(ScoreService& service) {
    set_payload_max_length(4096);  // the game sends no body; nothing else needs one
    const auto score = [&service](const httplib::Request& req, httplib::Response& res) {
      const size_t q = req.target.find('?');
      const std::string_view query = q == std::string::npos ? std::string_view() : std::string_view(req.target).substr(q + 1);
      Apply(service.Score(query, req.remote_addr, UnixMillis()), res);
    };
    // The game appends Scores.php to its base URL, which may carry a path of its own.
    Get(R"((/[^/?]+)*/Scores\.php)", score);
    Get("/", [&service](const httplib::Request&, httplib::Response& res) { Apply(service.Page(), res); });
    Get("/scores.json", [&service](const httplib::Request&, httplib::Response& res) { Apply(service.Json(), res); });
    set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) {
        tLog.note = ReasonLine(res.status);
        res.set_content(tLog.note + "\n", "text/plain; charset=utf-8");
      }
    });
    set_logger([](const httplib::Request& req, const httplib::Response& res) {
      LogLine(Printable(req.method, 16) + " " + Printable(req.path), res.status, res.body.size(), tLog.note);
    });
  }

  void Serve(httplib::Stream& stream) {
    bool closed = false;
    process_request(stream, /*close_connection=*/true, closed, [](httplib::Request&) {});
  }

 private:
  static void Apply(const Answer& answer, httplib::Response& res) {
    res.status = answer.status;
    tLog.note = answer.note;
    if (answer.contentType.rfind("text/html", 0) == 0) {
      // The page is static text: no script, no frames, nothing fetched from elsewhere.
      res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
      res.set_header("X-Content-Type-Options", "nosniff");
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(answer.body, answer.contentType.c_str());
  }
};

std::string PeerText(const sockaddr_storage& addr, int& port) {
  char host[INET6_ADDRSTRLEN] = "?";
  port = 0;
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
    port = ntohs(in6->sin6_port);
  }
  return host;
}

}  // namespace

struct HttpFront::Impl {
  Impl(ScoreService& service, FrontOptions opts) : router(service), options(std::move(opts)) {}

  struct Connection {
    int fd = -1;
    std::string ip;
    int port = 0;
    Clock::time_point accepted;
    std::string head;     // the bytes read so far
    uint64_t serial = 0;  // tells a connection from a later one on the same descriptor
    int refusal = 0;      // a 4xx status when the head broke a limit, else 0
    std::string reason;   // why, one line
  };

  Router router;
  FrontOptions options;
  int listenFd = -1;
  int stopFd = -1;

  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Connection> jobs;  // complete heads and refusals for the workers
  bool closing = false;

  void Hand(Connection c) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(std::move(c));
    }
    ready.notify_one();
  }

  // Refuses a request whose head broke a limit: a one-line reason, then a graceful close.
  void Refuse(const Connection& c) {
    const std::string body = c.reason + "\n";
    const char* text = c.refusal == 408 ? "Request Timeout" : c.refusal == 414 ? "URI Too Long"
                                                                                 : "Request Header Fields Too Large";
    const std::string reply = "HTTP/1.1 " + std::to_string(c.refusal) + " " + text +
                              "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    if (WaitFor(c.fd, POLLOUT, kWriteTimeoutMs)) ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::shutdown(c.fd, SHUT_WR);
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kDrainMs);
    char sink[4096];
    size_t drained = 0;
    while (drained < kDrainBytes && WaitFor(c.fd, POLLIN, MillisLeft(until))) {
      const ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
      if (n <= 0) break;
      drained += static_cast<size_t>(n);
    }
    LogLine("-", c.refusal, body.size(), c.reason);
  }

  // Checks the head read so far: 1 complete, 0 needs more, -1 refused (status and reason set).
  int Judge(Connection& c) const {
    const std::string& head = c.head;
    const size_t lineEnd = head.find('\n');
    const size_t lineLength = lineEnd == std::string::npos ? head.size()
                              : (lineEnd > 0 && head[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd);
    if (lineLength > options.maxRequestLine) {
      c.refusal = 414;
      c.reason = "request line longer than " + std::to_string(options.maxRequestLine) + " bytes";
      return -1;
    }
    if (lineEnd != std::string::npos &&
        (head.find("\r\n\r\n") != std::string::npos || head.find("\n\n") != std::string::npos)) {
      return 1;
    }
    if (head.size() > options.maxHead) {
      c.refusal = 431;
      c.reason = "request head longer than " + std::to_string(options.maxHead) + " bytes";
      return -1;
    }
    return 0;
  }

  void Serve(Connection& c) {
    tLog.start = c.accepted;
    tLog.peer = c.ip + ":" + std::to_string(c.port);
    tLog.note.clear();
    if (c.refusal) return Refuse(c);
    const Clock::time_point deadline = c.accepted + std::chrono::milliseconds(options.headDeadlineMs);
    ConnectionStream stream(c.fd, std::move(c.head), deadline, c.ip, c.port);
    router.Serve(stream);
  }

  void Worker() {
    for (;;) {
      Connection c;
      {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return closing || !jobs.empty(); });
        if (jobs.empty()) return;
        c = std::move(jobs.front());
        jobs.pop_front();
      }
      Serve(c);
      ::close(c.fd);
    }
  }
};

HttpFront::HttpFront(ScoreService& service, FrontOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}

HttpFront::~HttpFront() {
  if (impl_->listenFd >= 0) ::close(impl_->listenFd);
  if (impl_->stopFd >= 0) ::close(impl_->stopFd);
}

bool HttpFront::Listen(std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(impl_->options.port);
  const int rc = getaddrinfo(impl_->options.host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) {
    error = "cannot resolve " + impl_->options.host + ": " + gai_strerror(rc);
    return false;
  }
  int fd = -1;
  std::string lastError = "no address";
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      lastError = std::strerror(errno);
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    error = "cannot listen on " + impl_->options.host + ":" + port + ": " + lastError;
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  PeerText(bound, boundPort_);
  impl_->listenFd = fd;
  impl_->stopFd = eventfd(0, EFD_CLOEXEC);
  return true;
}

// The accepting thread also reads every request head, without blocking, from all connections
// at once: a client that sends half a request and waits holds a buffer until its deadline, never
// a worker. Only complete heads (and refusals) reach the workers.
void HttpFront::Run() {
  Impl& s = *impl_;
  std::vector<std::thread> workers;
  for (int i = 0; i < std::max(1, s.options.threads); ++i) workers.emplace_back([&s] { s.Worker(); });

  const int ep = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = s.listenFd;
  epoll_ctl(ep, EPOLL_CTL_ADD, s.listenFd, &ev);
  ev.data.fd = s.stopFd;
  epoll_ctl(ep, EPOLL_CTL_ADD, s.stopFd, &ev);

  std::unordered_map<int, Impl::Connection> reading;
  // Deadlines fall in accept order, so the oldest connection is always at the front. The serial
  // keeps a deadline from applying to a later connection that reuses the descriptor.
  struct Deadline {
    Clock::time_point at;
    int fd;
    uint64_t serial;
  };
  std::deque<Deadline> deadlines;
  uint64_t serials = 0;
  const auto live = [&](const Deadline& d) {
    auto it = reading.find(d.fd);
    return it != reading.end() && it->second.serial == d.serial;
  };
  const auto release = [&](int fd, bool toWorker) {
    epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
    auto it = reading.find(fd);
    Impl::Connection c = std::move(it->second);
    reading.erase(it);
    if (!toWorker) {
      ::close(fd);
      return;
    }
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // the workers read and write with poll and a deadline
    s.Hand(std::move(c));
  };

  bool stopping = false;
  epoll_event events[64];
  while (!stopping) {
    int timeout = -1;
    while (!deadlines.empty() && !live(deadlines.front())) deadlines.pop_front();
    // Rounded up, so the wait does not end just before the deadline and spin.
    if (!deadlines.empty()) timeout = MillisLeft(deadlines.front().at) + 1;
    const int n = epoll_wait(ep, events, 64, timeout);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == s.stopFd) {
        stopping = true;
      } else if (fd == s.listenFd) {
        for (int accepted = 0; accepted < 64; ++accepted) {
          sockaddr_storage peer{};
          socklen_t length = sizeof peer;
          const int cfd = ::accept4(s.listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
          if (cfd < 0) break;  // none left, or out of descriptors: the rest wait in the backlog
          if (reading.size() >= kMaxReading) {
            ::close(cfd);
            continue;
          }
          const int one = 1;
          setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          Impl::Connection c;
          c.fd = cfd;
          c.ip = PeerText(peer, c.port);
          c.accepted = Clock::now();
          c.serial = ++serials;
          epoll_event cev{};
          cev.events = EPOLLIN | EPOLLRDHUP;
          cev.data.fd = cfd;
          epoll_ctl(ep, EPOLL_CTL_ADD, cfd, &cev);
          deadlines.push_back({c.accepted + std::chrono::milliseconds(s.options.headDeadlineMs), cfd, c.serial});
          reading.emplace(cfd, std::move(c));
        }
      } else {
        auto it = reading.find(fd);
        if (it == reading.end()) continue;
        Impl::Connection& c = it->second;
        char chunk[4096];
        int verdict = 0;
        bool closed = false;
        for (;;) {
          const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
          if (got > 0) {
            c.head.append(chunk, static_cast<size_t>(got));
            verdict = s.Judge(c);
            if (verdict != 0) break;
            continue;
          }
          if (got < 0 && errno == EINTR) continue;
          closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
          break;
        }
        if (verdict != 0) {
          release(fd, true);
        } else if (closed) {
          if (!c.head.empty()) {
            tLog.start = c.accepted;
            tLog.peer = c.ip + ":" + std::to_string(c.port);
            LogLine("-", 400, 0, "client closed before the request was complete");
          }
          release(fd, false);
        }
      }
    }
    // Heads that missed their deadline: a 408 with its reason, or a silent close when the
    // client never sent a byte.
    const Clock::time_point now = Clock::now();
    while (!deadlines.empty() && deadlines.front().at <= now) {
      const Deadline d = deadlines.front();
      deadlines.pop_front();
      if (!live(d)) continue;
      const int fd = d.fd;
      auto it = reading.find(fd);
      if (it->second.head.empty()) {
        tLog.start = it->second.accepted;
        tLog.peer = it->second.ip + ":" + std::to_string(it->second.port);
        LogLine("-", 408, 0, "no request within the deadline; closed");
        release(fd, false);
        continue;
      }
      it->second.refusal = 408;
      it->second.reason = "request not complete within " + std::to_string(s.options.headDeadlineMs / 1000) + " seconds";
      release(fd, true);
    }
  }
  // No new connections; heads still arriving are dropped, complete ones are still answered.
  for (auto& entry : reading) ::close(entry.first);
  reading.clear();
  ::close(ep);
  ::close(s.listenFd);
  s.listenFd = -1;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.closing = true;
  }
  s.ready.notify_all();
  for (std::thread& t : workers) t.join();
}

void HttpFront::Stop() {
  const uint64_t one = 1;
  if (impl_->stopFd >= 0) (void)!::write(impl_->stopFd, &one, sizeof one);
}

}  // namespace scoreserver
