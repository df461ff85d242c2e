// http_front.cpp: the accepting thread (heads, refusals, the leaderboard from memory), the
// worker pool (score requests), HTTP framing and the request log.
#include "server/http_front.h"

#include "server/http_head.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace scoreserver {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::shared_ptr<const std::string>;

// An answer must be taken by the client within this, or the connection is closed.
constexpr auto kWriteTimeout = std::chrono::milliseconds(5000);
// After a refusal (or a request followed by more bytes), what the client still sends is read
// and thrown away this long before closing, so the close does not reset the connection before
// the client has read the answer.
constexpr auto kDrainTime = std::chrono::milliseconds(500);
constexpr size_t kDrainBytes = 65536;
// Score requests waiting for a worker at most; more are answered 503 at once.
constexpr size_t kMaxQueued = 2048;
// Shedding is logged at most this often.
constexpr auto kShedLogInterval = std::chrono::seconds(10);

int64_t UnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch()).count();
}

// Who sent a request and since when, for its log line.
struct Peer {
  std::string ip;  // the connection's other end
  int port = 0;
  Clock::time_point accepted;
  // The client of the current request when a trusted proxy forwarded it; empty otherwise.
  std::string client;
  // The address the log and the rate limit count the request against.
  const std::string& Address() const { return client.empty() ? ip : client; }
};

void LogLine(const Peer& peer, const std::string& request, int status, size_t bytes, std::string_view note) {
  const int64_t now = UnixMillis();
  const std::time_t seconds = static_cast<std::time_t>(now / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - peer.accepted).count();
  // A forwarded request names its client first and the proxy's connection after "via".
  const std::string client = peer.client.empty() ? std::string() : peer.client + " via ";
  char line[1024];
  std::snprintf(line, sizeof line, "%s.%03dZ %s%s:%d \"%s\" %d %zu %.1fms %s\n", stamp, static_cast<int>(now % 1000),
                client.c_str(), peer.ip.c_str(), peer.port, request.c_str(), status, bytes, ms,
                Printable(note).c_str());
  std::fputs(line, stderr);  // one write per line: lines of parallel requests never interleave
}

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return status >= 500 ? "Server Error" : "Refused";
  }
}

// The whole answer as it goes on the wire; `headOnly` for HEAD leaves the body out, `keepAlive`
// leaves the connection open for the client's next request.
std::string Frame(const Answer& answer, bool headOnly, bool keepAlive = false) {
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + StatusText(answer.status) + "\r\n";
  if (answer.contentType.rfind("text/html", 0) == 0) {
    // The page is static text: no script, no frames, nothing fetched from elsewhere.
    out += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
  }
  if (answer.status == 405) out += "Allow: GET, HEAD\r\n";
  out += std::string("Cache-Control: no-store\r\nConnection: ") + (keepAlive ? "keep-alive" : "close") +
         "\r\nContent-Length: " + std::to_string(answer.body.size()) +
         "\r\nContent-Type: " + answer.contentType + "\r\n\r\n";
  if (!headOnly) out += answer.body;
  return out;
}

Answer Refusal(int status, std::string reason) {
  Answer answer;
  answer.status = status;
  answer.body = reason + "\n";
  answer.note = std::move(reason);
  return answer;
}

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

// Sends what the socket takes now without waiting; false when the connection failed.
bool SendSome(int fd, const std::string& bytes, size_t& offset) {
  while (offset < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      offset += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
  return true;
}

}  // namespace

struct HttpFront::Impl {
  Impl(ScoreService& s, FrontOptions opts) : service(s), options(std::move(opts)) {}

  // A request a worker answers: it owns the descriptor until it closes it or hands it back.
  struct Job {
    int fd = -1;
    Peer peer;
    Request request;
    bool drain = false;  // bytes followed the head: read them away before closing
    std::string next;    // with keep-alive: those bytes, the start of the next request
  };
  // An answer a worker could not send at once, for the accepting thread to finish.
  struct Unsent {
    int fd = -1;
    Peer peer;
    Bytes bytes;
    size_t offset = 0;
    bool drain = false;
    bool keepAlive = false;
    std::string next;
  };

  ScoreService& service;
  FrontOptions options;
  int listenFd = -1;
  int stopFd = -1;
  int wakeFd = -1;  // workers signal unsent answers through it

  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Job> jobs;
  std::vector<Unsent> unsent;
  bool closing = false;

  // Sends the answer, or as much as the socket takes, and hands the rest (or the draining) to
  // the accepting thread.
  void Deliver(Job& job, Bytes bytes) {
    size_t offset = 0;
    const bool alive = SendSome(job.fd, *bytes, offset);
    const bool keepAlive = job.request.keepAlive && alive;
    if (!alive || (offset == bytes->size() && !job.drain && !keepAlive)) {
      ::close(job.fd);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      unsent.push_back({job.fd, job.peer, std::move(bytes), offset, job.drain && !keepAlive, keepAlive,
                        std::move(job.next)});
    }
    const uint64_t one = 1;
    (void)!::write(wakeFd, &one, sizeof one);
  }

  void Serve(Job& job) {
    Answer answer;
    if (job.request.route == Route::kScore) {
      const size_t q = job.request.target.find('?');
      const std::string_view query = q == std::string::npos ? std::string_view()
                                                            : std::string_view(job.request.target).substr(q + 1);
      answer = service.Score(query, job.peer.Address(), UnixMillis());
    } else if (job.request.route == Route::kPage) {
      answer = service.Page();
    } else {
      answer = service.Json();
    }
    // Only an answer the client can rely on keeps the connection: not a refusal or a failure.
    job.request.keepAlive = job.request.keepAlive && answer.status == 200;
    auto bytes = std::make_shared<const std::string>(Frame(answer, job.request.headOnly, job.request.keepAlive));
    LogLine(job.peer, job.request.logText, answer.status, answer.body.size(), answer.note);
    Deliver(job, std::move(bytes));
  }

  void Worker() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return closing || !jobs.empty(); });
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Serve(job);
    }
  }

  // Queues a job; false when too many wait already.
  bool Hand(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (jobs.size() >= kMaxQueued) return false;
      jobs.push_back(std::move(job));
    }
    ready.notify_one();
    return true;
  }
};

namespace {

// The accepting thread's state: every open connection it watches, in one of three stages.
class Loop {
 public:
  explicit Loop(HttpFront::Impl& s) : s_(s) {}
  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  // Serves until Stop(), then closes what is not an answer on its way.
  void Run();
  // After the workers are done: gives the answers on their way, also those the workers could
  // not send at once, until `until` to leave, and closes every connection.
  void Finish(Clock::time_point until);

 private:
  enum class Stage { kReading, kWriting, kDraining };
  struct Conn {
    Peer peer;
    Stage stage = Stage::kReading;
    uint64_t serial = 0;  // tells a connection from a later one on the same descriptor
    // Reading: the head so far and how far it was scanned.
    std::string head;
    size_t scanned = 0;
    size_t lineStart = 0;
    bool requestLineDone = false;
    size_t headEnd = 0;
    // Writing: the answer and how much of it left; draining afterwards or not.
    Bytes out;
    size_t offset = 0;
    bool drain = false;
    bool keepAlive = false;  // after the answer, wait for the next request
    std::string next;        // bytes of the next request that came with this one
    int served = 0;          // requests answered on this connection
    size_t drained = 0;
    uint32_t watching = 0;   // the epoll events asked for, 0 when not in the set
  };
  // Each stage's time limit is the same for all its connections, so its deadlines fall in the
  // order they were set: one queue per stage, oldest first.
  struct Deadline {
    Clock::time_point at;
    int fd;
    uint64_t serial;
  };

  void Accept();
  void Track(int fd, Peer peer);
  void OnReadable(int fd, Conn& c);
  int Scan(Conn& c, int& status, std::string& reason) const;
  void Dispatch(int fd, Conn& c);
  void Refuse(int fd, Conn& c, int status, const std::string& reason, const std::string& request = "-");
  void StartWrite(int fd, Conn& c, Bytes bytes, bool drain);
  void ContinueWrite(int fd, Conn& c);
  void Drain(int fd, Conn& c);
  void Close(int fd);
  void ReleaseHead(Conn& c);
  void TakeUnsent();
  void Expire(Clock::time_point now);
  void Shed(Clock::time_point now);
  bool Live(const Deadline& d, Stage stage);
  void Watch(int fd, Conn& c, uint32_t events);
  void Serve(int fd, Conn& c, const Request& request, const Leaderboard& board);
  void ServeSite(int fd, Conn& c, const Request& request);
  void AwaitNext(int fd, Conn& c);

  HttpFront::Impl& s_;
  int ep_ = -1;
  int spareFd_ = -1;  // given up to accept and close a connection when out of descriptors
  std::unordered_map<int, Conn> conns_;
  std::deque<Deadline> reading_, writing_, draining_;
  uint64_t serials_ = 0;
  size_t headBytes_ = 0;  // memory the unfinished heads hold (their buffers' capacity)
  size_t shed_ = 0;       // connections closed to keep within the caps, not yet logged
  Clock::time_point shedLogged_{};
  // The leaderboard as framed for the wire, made again when its content changes.
  uint64_t framedVersion_ = 0;
  Bytes framedPage_[2], framedJson_[2];  // [1]: keeping the connection open
};

void Loop::Watch(int fd, Conn& c, uint32_t events) {
  if (c.watching == events) return;
  // Not in the set (a new connection, or one a worker handed back): added at once.
  const uint32_t previous = c.watching;
  c.watching = events;
  epoll_event ev{};
  ev.events = events;
  ev.data.fd = fd;
  if (previous == 0 || epoll_ctl(ep_, EPOLL_CTL_MOD, fd, &ev) != 0) epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
}

bool Loop::Live(const Deadline& d, Stage stage) {
  auto it = conns_.find(d.fd);
  return it != conns_.end() && it->second.serial == d.serial && it->second.stage == stage;
}

void Loop::ReleaseHead(Conn& c) {
  headBytes_ -= c.head.capacity();
  std::string().swap(c.head);
}

void Loop::Close(int fd) {
  auto it = conns_.find(fd);
  if (it != conns_.end()) {
    if (it->second.stage == Stage::kReading) ReleaseHead(it->second);
    conns_.erase(it);
  }
  ::close(fd);  // also leaves the epoll set
}

void Loop::Track(int fd, Peer peer) {
  Conn& c = conns_[fd];
  c = Conn{};
  c.peer = std::move(peer);
  c.serial = ++serials_;
}

void Loop::Accept() {
  for (int accepted = 0; accepted < 64; ++accepted) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(s_.listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && spareFd_ >= 0) {
        // Out of descriptors: take the waiting connection and close it, or the listening
        // socket would stay readable and the loop would spin.
        ::close(spareFd_);
        const int dropped = ::accept4(s_.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (dropped >= 0) ::close(dropped);
        spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ++shed_;
        continue;
      }
      return;  // none left
    }
    if (conns_.size() >= s_.options.maxConnections) {
      ::close(fd);
      ++shed_;
      continue;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Peer p;
    p.ip = PeerText(peer, p.port);
    p.accepted = Clock::now();
    Track(fd, std::move(p));
    Conn& c = conns_[fd];
    headBytes_ += c.head.capacity();  // released with the head
    reading_.push_back({c.peer.accepted + std::chrono::milliseconds(s_.options.headDeadlineMs), fd, c.serial});
    Watch(fd, c, EPOLLIN | EPOLLRDHUP);
    OnReadable(fd, c);  // the request often came with the connection
  }
}

// Scans the bytes that arrived since the last call: 1 when the head is complete (headEnd set),
// 0 when more is needed, -1 when it broke a limit (status and reason set). Each byte is looked at
// once, however the head is cut into pieces.
int Loop::Scan(Conn& c, int& status, std::string& reason) const {
  const FrontOptions& o = s_.options;
  const std::string& head = c.head;
  for (size_t i = c.scanned; i < head.size(); ++i) {
    if (head[i] != '\n') continue;
    size_t length = i - c.lineStart;
    if (length > 0 && head[i - 1] == '\r') --length;
    if (!c.requestLineDone) {
      if (length > o.maxRequestLine) {
        status = 414;
        reason = "request line longer than " + std::to_string(o.maxRequestLine) + " bytes";
        return -1;
      }
      c.requestLineDone = length > 0;  // blank lines before the request line are skipped
    } else if (length == 0) {
      c.scanned = c.headEnd = i + 1;
      if (c.headEnd > o.maxHead) break;
      return 1;
    }
    c.lineStart = i + 1;
  }
  c.scanned = head.size();
  if (!c.requestLineDone) {
    size_t length = head.size() - c.lineStart;
    if (length > 0 && head.back() == '\r') --length;  // the line end may be half there
    if (length > o.maxRequestLine) {
      status = 414;
      reason = "request line longer than " + std::to_string(o.maxRequestLine) + " bytes";
      return -1;
    }
  }
  if (head.size() > o.maxHead) {
    status = 431;
    reason = "request head longer than " + std::to_string(o.maxHead) + " bytes";
    return -1;
  }
  return 0;
}

void Loop::OnReadable(int fd, Conn& c) {
  const size_t limit = s_.options.maxHead + 1;  // one byte past a head that may be whole
  for (;;) {
    char chunk[4096];
    const size_t room = std::min(sizeof chunk, limit - c.head.size());
    const ssize_t got = ::recv(fd, chunk, room, 0);
    if (got > 0) {
      const size_t before = c.head.capacity();
      c.head.append(chunk, static_cast<size_t>(got));
      headBytes_ += c.head.capacity() - before;
      int status = 0;
      std::string reason;
      const int verdict = Scan(c, status, reason);
      if (verdict > 0) return Dispatch(fd, c);
      if (verdict < 0) return Refuse(fd, c, status, reason);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (!c.head.empty()) LogLine(c.peer, "-", 400, 0, "client closed before the request was complete");
    return Close(fd);
  }
}

void Loop::Refuse(int fd, Conn& c, int status, const std::string& reason, const std::string& request) {
  const Answer answer = Refusal(status, reason);
  LogLine(c.peer, request, status, answer.body.size(), reason);
  c.keepAlive = false;
  StartWrite(fd, c, std::make_shared<const std::string>(Frame(answer, false)), true);
}

void Loop::Serve(int fd, Conn& c, const Request& request, const Leaderboard& board) {
  if (board.version != framedVersion_ || !framedPage_[0]) {
    for (int keep = 0; keep < 2; ++keep) {
      framedPage_[keep] = std::make_shared<const std::string>(Frame(board.page, false, keep));
      framedJson_[keep] = std::make_shared<const std::string>(Frame(board.json, false, keep));
    }
    framedVersion_ = board.version;
  }
  const bool page = request.route == Route::kPage;
  const Answer& answer = page ? board.page : board.json;
  Bytes bytes = page ? framedPage_[request.keepAlive] : framedJson_[request.keepAlive];
  if (request.headOnly) bytes = std::make_shared<const std::string>(Frame(answer, true, request.keepAlive));
  LogLine(c.peer, request.logText, answer.status, answer.body.size(), answer.note);
  const bool more = c.head.size() > c.headEnd;
  if (request.keepAlive) {
    c.next = c.head.substr(c.headEnd);
    c.keepAlive = true;
    StartWrite(fd, c, std::move(bytes), false);
    return;
  }
  StartWrite(fd, c, std::move(bytes), more);
}

// The web game's files come from memory, as the leaderboard does: no worker is needed.
void Loop::ServeSite(int fd, Conn& c, const Request& request) {
  if (!s_.options.site) return Refuse(fd, c, 404, "no such page", request.logText);
  const StaticSite::Reply reply = s_.options.site->Answer(request.target, std::string_view(c.head).substr(0, c.headEnd),
                                                          request.headOnly, request.keepAlive);
  LogLine(c.peer, request.logText, reply.status, reply.bodyBytes, reply.note);
  const bool more = c.head.size() > c.headEnd;
  if (request.keepAlive) {
    c.next = c.head.substr(c.headEnd);
    c.keepAlive = true;
    StartWrite(fd, c, reply.bytes, false);
    return;
  }
  StartWrite(fd, c, reply.bytes, more);
}

// After an answer on a connection kept open: back to reading, with a new deadline for the next
// head (a connection that sends none is closed quietly when it passes).
void Loop::AwaitNext(int fd, Conn& c) {
  c.stage = Stage::kReading;
  c.keepAlive = false;
  c.head.swap(c.next);
  std::string().swap(c.next);
  headBytes_ += c.head.capacity();
  c.scanned = c.lineStart = c.headEnd = 0;
  c.requestLineDone = false;
  c.serial = ++serials_;
  c.peer.accepted = Clock::now();
  c.peer.client.clear();  // the next request may come from another client of the proxy
  ++c.served;
  reading_.push_back({c.peer.accepted + std::chrono::milliseconds(s_.options.headDeadlineMs), fd, c.serial});
  Watch(fd, c, EPOLLIN | EPOLLRDHUP);
  if (c.head.empty()) return;
  int status = 0;
  std::string reason;
  const int verdict = Scan(c, status, reason);
  if (verdict > 0) return Dispatch(fd, c);
  if (verdict < 0) return Refuse(fd, c, status, reason);
}

void Loop::Dispatch(int fd, Conn& c) {
  Request request;
  std::string reason;
  const int status = ParseRequestHead(std::string_view(c.head).substr(0, c.headEnd), request, reason);
  const ClientOf client =
      s_.options.trustedProxies.Resolve(c.peer.ip, request.hasForwardedFor ? &request.forwardedFor : nullptr);
  c.peer.client = client.forwarded ? client.address : std::string();
  if (client.malformed) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "gorbulin-scores: X-Forwarded-For from the trusted proxy %s is no list of addresses, the "
                  "request counts as the proxy's: \"%s\"\n",
                  c.peer.ip.c_str(), Printable(request.forwardedFor, 120).c_str());
    std::fputs(line, stderr);
  }
  if (status != 0) return Refuse(fd, c, status, reason, request.logText.empty() ? "-" : request.logText);
  const bool more = c.head.size() > c.headEnd;
  if (request.route == Route::kSite) return ServeSite(fd, c, request);
  if (request.route == Route::kPage || request.route == Route::kJson) {
    if (const std::shared_ptr<const Leaderboard> board = s_.service.CachedLeaderboard()) {
      return Serve(fd, c, request, *board);
    }
  }
  // A worker answers it: the descriptor leaves this loop until the worker hands it back.
  HttpFront::Impl::Job job;
  job.fd = fd;
  job.peer = c.peer;
  job.request = std::move(request);
  job.drain = more;
  if (job.request.keepAlive) job.next = c.head.substr(c.headEnd);
  const std::string logText = job.request.logText;
  // Out of the epoll set before a worker may close the descriptor and its number be reused.
  epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
  if (!s_.Hand(std::move(job))) return Refuse(fd, c, 503, "too many requests waiting; try again later", logText);
  ReleaseHead(c);
  conns_.erase(fd);
}

void Loop::StartWrite(int fd, Conn& c, Bytes bytes, bool drain) {
  if (c.stage == Stage::kReading) ReleaseHead(c);
  c.stage = Stage::kWriting;
  c.out = std::move(bytes);
  c.offset = 0;
  c.drain = drain;
  writing_.push_back({Clock::now() + kWriteTimeout, fd, c.serial});
  ContinueWrite(fd, c);
}

void Loop::ContinueWrite(int fd, Conn& c) {
  if (!SendSome(fd, *c.out, c.offset)) return Close(fd);
  if (c.offset < c.out->size()) return Watch(fd, c, EPOLLOUT);
  c.out.reset();
  if (c.keepAlive) return AwaitNext(fd, c);
  if (!c.drain) return Close(fd);
  // The answer is out: say so with a FIN, then read what the client still sends for a moment.
  ::shutdown(fd, SHUT_WR);
  c.stage = Stage::kDraining;
  c.drained = 0;
  draining_.push_back({Clock::now() + kDrainTime, fd, c.serial});
  Watch(fd, c, EPOLLIN | EPOLLRDHUP);
  Drain(fd, c);
}

void Loop::Drain(int fd, Conn& c) {
  char sink[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
    if (n > 0) {
      c.drained += static_cast<size_t>(n);
      if (c.drained >= kDrainBytes) return Close(fd);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    return Close(fd);
  }
}

void Loop::TakeUnsent() {
  uint64_t count = 0;
  (void)!::read(s_.wakeFd, &count, sizeof count);
  std::vector<HttpFront::Impl::Unsent> taken;
  {
    std::lock_guard<std::mutex> lock(s_.mutex);
    taken.swap(s_.unsent);
  }
  for (HttpFront::Impl::Unsent& u : taken) {
    Track(u.fd, std::move(u.peer));
    Conn& c = conns_[u.fd];
    c.stage = Stage::kWriting;
    c.out = std::move(u.bytes);
    c.offset = u.offset;
    c.drain = u.drain;
    c.keepAlive = u.keepAlive;
    c.next = std::move(u.next);
    writing_.push_back({Clock::now() + kWriteTimeout, u.fd, c.serial});
    ContinueWrite(u.fd, c);
  }
}

void Loop::Expire(Clock::time_point now) {
  while (!reading_.empty() && reading_.front().at <= now) {
    const Deadline d = reading_.front();
    reading_.pop_front();
    if (!Live(d, Stage::kReading)) continue;
    Conn& c = conns_[d.fd];
    if (c.head.empty()) {
      if (c.served == 0) LogLine(c.peer, "-", 408, 0, "no request within the deadline; closed");
      Close(d.fd);
    } else {
      Refuse(d.fd, c, 408, "request not complete within " + std::to_string(s_.options.headDeadlineMs / 1000) +
                                " seconds");
    }
  }
  for (auto* queue : {&writing_, &draining_}) {
    const Stage stage = queue == &writing_ ? Stage::kWriting : Stage::kDraining;
    while (!queue->empty() && queue->front().at <= now) {
      const Deadline d = queue->front();
      queue->pop_front();
      if (Live(d, stage)) Close(d.fd);
    }
  }
}

// Keeps the unfinished heads within their memory: the oldest go first (a player's request
// arrives in one piece; a head that has been arriving for long is a slow client or a flood).
void Loop::Shed(Clock::time_point now) {
  const size_t cap = s_.options.headMemory;
  if (headBytes_ > cap) {
    const size_t target = cap - cap / 8;
    while (headBytes_ > target && !reading_.empty()) {
      const Deadline d = reading_.front();
      reading_.pop_front();
      if (!Live(d, Stage::kReading)) continue;
      Close(d.fd);
      ++shed_;
    }
  }
  if (shed_ > 0 && now - shedLogged_ >= kShedLogInterval) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "gorbulin-scores: shedding load: closed %zu connections to stay within %zu connections and "
                  "%zu MiB of unfinished requests\n",
                  shed_, s_.options.maxConnections, cap >> 20);
    std::fputs(line, stderr);
    shed_ = 0;
    shedLogged_ = now;
  }
}

void Loop::Run() {
  ep_ = epoll_create1(EPOLL_CLOEXEC);
  spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  for (int fd : {s_.listenFd, s_.stopFd, s_.wakeFd}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
  }
  bool stopping = false;
  epoll_event events[256];
  while (!stopping) {
    Clock::time_point next = Clock::time_point::max();
    for (auto* queue : {&reading_, &writing_, &draining_}) {
      if (!queue->empty()) next = std::min(next, queue->front().at);
    }
    int timeout = -1;
    if (next != Clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      timeout = left < 0 ? 0 : static_cast<int>(left) + 1;  // rounded up: no spinning just before it
    }
    const int n = epoll_wait(ep_, events, 256, timeout);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == s_.stopFd) {
        stopping = true;
      } else if (fd == s_.listenFd) {
        Accept();
      } else if (fd == s_.wakeFd) {
        TakeUnsent();
      } else {
        auto it = conns_.find(fd);
        if (it == conns_.end()) continue;
        Conn& c = it->second;
        if (c.stage == Stage::kReading) {
          OnReadable(fd, c);
        } else if (c.stage == Stage::kWriting) {
          ContinueWrite(fd, c);
        } else {
          Drain(fd, c);
        }
      }
    }
    const Clock::time_point now = Clock::now();
    Expire(now);
    Shed(now);
  }

  // No new connections; heads still arriving are dropped, the requests the workers hold are
  // answered, answers on their way get a last second to leave.
  ::close(s_.listenFd);
  s_.listenFd = -1;
  for (auto it = conns_.begin(); it != conns_.end();) {
    if (it->second.stage == Stage::kWriting) {
      ++it;
      continue;
    }
    epoll_ctl(ep_, EPOLL_CTL_DEL, it->first, nullptr);
    ::close(it->first);
    it = conns_.erase(it);
  }
  headBytes_ = 0;
  {
    std::lock_guard<std::mutex> lock(s_.mutex);
    s_.closing = true;
  }
  s_.ready.notify_all();
}

void Loop::Finish(Clock::time_point until) {
  std::vector<HttpFront::Impl::Unsent> rest;
  {
    std::lock_guard<std::mutex> lock(s_.mutex);
    rest.swap(s_.unsent);
  }
  for (auto& [fd, c] : conns_) {
    if (c.stage == Stage::kWriting) rest.push_back({fd, c.peer, c.out, c.offset, false, false, ""});
  }
  conns_.clear();
  for (HttpFront::Impl::Unsent& u : rest) {
    while (u.offset < u.bytes->size() && Clock::now() < until) {
      pollfd p{u.fd, POLLOUT, 0};
      if (::poll(&p, 1, 100) < 0 && errno != EINTR) break;
      if (!SendSome(u.fd, *u.bytes, u.offset)) break;
    }
    ::close(u.fd);
  }
}

Loop::~Loop() {
  for (auto& entry : conns_) ::close(entry.first);
  if (ep_ >= 0) ::close(ep_);
  if (spareFd_ >= 0) ::close(spareFd_);
}

}  // namespace

HttpFront::HttpFront(ScoreService& service, FrontOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}

HttpFront::~HttpFront() {
  for (int fd : {impl_->listenFd, impl_->stopFd, impl_->wakeFd}) {
    if (fd >= 0) ::close(fd);
  }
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
  impl_->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  impl_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Every connection is a descriptor: allow as many as the system lets this process have.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  return true;
}

void HttpFront::Run() {
  Impl& s = *impl_;
  std::vector<std::thread> workers;
  for (int i = 0; i < std::max(1, s.options.threads); ++i) workers.emplace_back([&s] { s.Worker(); });
  Loop loop(s);
  loop.Run();
  for (std::thread& t : workers) t.join();
  loop.Finish(Clock::now() + std::chrono::seconds(1));
}

void HttpFront::Stop() {
  const uint64_t one = 1;
  if (impl_->stopFd >= 0) (void)!::write(impl_->stopFd, &one, sizeof one);
}

}  // namespace scoreserver
