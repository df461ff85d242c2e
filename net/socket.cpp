// socket.cpp: POSIX sockets with deadlines, and the asynchronous socket operations.
#include "net/socket.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "host/runtime.h"
#include "net/async_queue.h"
#include "net/data_buffer.h"

namespace net {
namespace {
std::atomic<long long> ioTimeoutMs{kDefaultIoTimeout.count()};
}  // namespace

void SetIoTimeout(std::chrono::milliseconds timeout) {
  ioTimeoutMs.store(std::max<long long>(timeout.count(), 1));
}

std::chrono::milliseconds IoTimeout() { return std::chrono::milliseconds(ioTimeoutMs.load()); }
}  // namespace net

namespace {

using Clock = std::chrono::steady_clock;

// Host names reach the resolver in the "ascii" encoding, as the Host line carries them (a
// character above one byte is "?", so no such name resolves). Empty names, names of 1024
// characters or more and names with a NUL byte resolve to nothing.
bool HostBytes(const String& host, std::string* out) {
  if (host.empty() || host.size() > 1023) return false;
  *out = EncodeAscii(host);
  return out->find('\0') == std::string::npos;
}

// Name resolution blocks for as long as the system's resolver likes, so a name is looked up
// on a helper thread and waited for until the deadline; a lookup still running then is left to
// finish on its own (it holds its shared state) and counts as not found.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool found = false;
  in_addr address{};
};

bool ResolveIPv4(const std::string& host, in_addr* out, Clock::time_point deadline) {
  if (inet_pton(AF_INET, host.c_str(), out) == 1) return true;
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host] {
      addrinfo hints{};
      hints.ai_family = AF_INET;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* list = nullptr;
      const bool ok = getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0 && list != nullptr;
      std::lock_guard<std::mutex> lock(lookup->mutex);
      if (ok) {
        lookup->address = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
        lookup->found = true;
      }
      if (list != nullptr) freeaddrinfo(list);
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock<std::mutex> lock(lookup->mutex);
  if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) return false;
  *out = lookup->address;
  return lookup->found;
}

// The address for bind and explicit addresses: 0.0.0.0 (any) unless host resolves.
sockaddr_in MakeAddress(const String& host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  std::string name;
  in_addr found{};
  if (HostBytes(host, &name) && ResolveIPv4(name, &found, Clock::now() + net::IoTimeout())) {
    address.sin_addr = found;
  }
  return address;
}

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
}

// Resolves and connects within timeout. Unlike connecting to 0.0.0.0 (which Linux takes as
// this machine), a host that does not resolve fails, as does a port outside 1..65535.
bool ConnectHandle(int fd, const String& host, int port, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::string name;
  sockaddr_in address{};
  if (fd < 0 || port < 1 || port > 65535 || !HostBytes(host, &name) ||
      !ResolveIPv4(name, &address.sin_addr, deadline)) {
    return false;
  }
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));

  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  const auto start = [&] { return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0; };
  bool connected = start();
  // After a failed connect Linux answers the next one on the same handle with ECONNABORTED
  // once, and only the one after that starts afresh.
  if (!connected && errno == ECONNABORTED) connected = start();
  if (!connected && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    while ((ready = poll(&p, 1, RemainingMs(deadline))) < 0 && errno == EINTR) {
    }
    // SO_ERROR is read in every case: reading it clears a pending failure, which would
    // otherwise be what the handle's next connect reports.
    int error = 0;
    socklen_t size = sizeof error;
    const bool noError = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    connected = ready == 1 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 && noError;
  }
  // Only a socket with a peer is connected: a connect cut short by Close (which shuts the
  // socket down and wakes the poll) can leave no error behind, but it leaves no peer either.
  sockaddr_in peer{};
  socklen_t peerSize = sizeof peer;
  connected = connected && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
  fcntl(fd, F_SETFL, flags);
  return connected;
}

// Each blocking send or receive gives up after the deadline with -1.
void SetIoTimeouts(int fd, std::chrono::milliseconds timeout) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Sends every byte unless the connection fails; MSG_NOSIGNAL: a peer that closed early gives an
// error, never SIGPIPE. The bytes sent, or -1 when none could be.
int SendAll(int fd, const unsigned char* bytes, int count) {
  int sent = 0;
  while (sent < count) {
    const ssize_t r = send(fd, bytes + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    sent += static_cast<int>(r);
  }
  return sent > 0 || count <= 0 ? sent : -1;
}

int ReceiveSome(int fd, unsigned char* bytes, int count) {
  ssize_t r;
  while ((r = recv(fd, bytes, static_cast<size_t>(std::max(count, 0)), 0)) < 0 && errno == EINTR) {
  }
  return static_cast<int>(r);
}

// offset and count inside the buffer: the count that may be transferred at offset.
int ClipToBuffer(const DataBuffer& buffer, int offset, int count) {
  if (offset < 0 || count <= 0 || offset >= buffer.Length()) return 0;
  return std::min(count, buffer.Length() - offset);
}

// --- Operations ---

// Every operation works on the handle as it was when it was queued (copied on the main
// thread), never on the Socket's fields.
class AsyncConnectOp : public AsyncOp {
 public:
  AsyncConnectOp(int h, const String& name, int p, std::shared_ptr<IOnConnectComplete> done)
      : handle(h), host(ZuThread::Strdup(name)), port(p), timeout(net::IoTimeout()),
        onComplete(std::move(done)) {}

  void Execute__UNSAFE__(Socket*) override { connected = ConnectHandle(handle, host, port, timeout); }

  void Complete(const std::shared_ptr<Socket>& socket) override {
    // A socket closed while it was connecting stays closed.
    const bool ok = connected && socket && socket->IsOpen();
    if (ok) socket->state |= Socket::kBound | Socket::kConnected;
    if (onComplete) onComplete->OnConnectComplete(ok, socket);
  }

 private:
  const int handle;
  const String host;  // the operation's own copy
  const int port;
  const std::chrono::milliseconds timeout;
  std::shared_ptr<IOnConnectComplete> onComplete;
  bool connected = false;
};

class AsyncSocketIoOp : public AsyncOp {
 protected:
  AsyncSocketIoOp(int h, std::shared_ptr<DataBuffer> b, int o, int c)
      : handle(h), buffer(std::move(b)), offset(o), count(c) {}
  const int handle;
  std::shared_ptr<DataBuffer> buffer;
  const int offset;
  int count;  // bytes to transfer; after execution the system call's result
};

class AsyncSendOp : public AsyncSocketIoOp {
 public:
  AsyncSendOp(int h, std::shared_ptr<DataBuffer> b, int o, int c, std::shared_ptr<IOnSendComplete> done)
      : AsyncSocketIoOp(h, std::move(b), o, c), onComplete(std::move(done)) {}
  void Execute__UNSAFE__(Socket*) override { count = SendAll(handle, buffer->Data() + offset, count); }
  void Complete(const std::shared_ptr<Socket>& socket) override {
    if (onComplete) onComplete->OnSendComplete(buffer, offset, count, socket);
  }

 private:
  std::shared_ptr<IOnSendComplete> onComplete;
};

class AsyncReceiveOp : public AsyncSocketIoOp {
 public:
  AsyncReceiveOp(int h, std::shared_ptr<DataBuffer> b, int o, int c,
                 std::shared_ptr<IOnReceiveComplete> done)
      : AsyncSocketIoOp(h, std::move(b), o, c), onComplete(std::move(done)) {}
  void Execute__UNSAFE__(Socket*) override { count = ReceiveSome(handle, buffer->Data() + offset, count); }
  void Complete(const std::shared_ptr<Socket>& socket) override {
    if (onComplete) onComplete->OnReceiveComplete(buffer, offset, count, socket);
  }

 private:
  std::shared_ptr<IOnReceiveComplete> onComplete;
};

}  // namespace

// --- ZuSocketAddress ---

ZuSocketAddress::ZuSocketAddress() {
  address.sin_family = AF_INET;
}

ZuSocketAddress::ZuSocketAddress(const String& h, int port) : address(MakeAddress(h, port)) {}

String ZuSocketAddress::Host() {
  if (!hostValid) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    host = FromBytes(text);
    hostValid = true;
  }
  return host;
}

int ZuSocketAddress::Port() const { return ntohs(address.sin_port); }

// --- ZuSocket ---

ZuSocket::ZuSocket(int h, int p) : handle(h), protocol(p) {}

ZuSocket::~ZuSocket() {
  Close();
  if (accepted >= 0) close(accepted);
}

bool ZuSocket::Open(int p) {
  if (handle >= 0) return false;
  int fd = -1;
  if (p == 1 || p == 2) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    const int on = 1;
    if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  } else if (p == 3) {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  }
  if (fd < 0) return false;
  SetIoTimeouts(fd, net::IoTimeout());
  handle = fd;
  protocol = p;
  return true;
}

void ZuSocket::Close() {
  if (handle < 0) return;
  close(handle);
  handle = -1;
}

bool ZuSocket::Connect(const String& host, int port) {
  return ConnectHandle(handle, host, port, net::IoTimeout());
}

bool ZuSocket::Bind(const String& host, int port) {
  const sockaddr_in address = MakeAddress(host, port);
  return bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) >= 0;
}

bool ZuSocket::Listen(int backlog) { return listen(handle, backlog) >= 0; }

bool ZuSocket::Accept() {
  if (accepted >= 0) close(accepted);  // an accepted handle nobody took
  accepted = accept4(handle, nullptr, nullptr, SOCK_CLOEXEC);
  return accepted >= 0;
}

std::shared_ptr<ZuSocket> ZuSocket::Accepted() {
  if (accepted < 0) return nullptr;
  auto socket = std::make_shared<ZuSocket>(accepted, 1);
  accepted = -1;  // handed over: one owner closes it
  return socket;
}

int ZuSocket::Send(DataBuffer& buffer, int offset, int count) {
  return SendAll(handle, buffer.Data() + std::max(offset, 0), ClipToBuffer(buffer, offset, count));
}

int ZuSocket::Receive(DataBuffer& buffer, int offset, int count) {
  return ReceiveSome(handle, buffer.Data() + std::max(offset, 0), ClipToBuffer(buffer, offset, count));
}

int ZuSocket::SendTo(DataBuffer& buffer, int offset, int count, ZuSocketAddress& address) {
  const int n = ClipToBuffer(buffer, offset, count);
  return static_cast<int>(sendto(handle, buffer.Data() + std::max(offset, 0), static_cast<size_t>(n),
                                 MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address.address),
                                 sizeof address.address));
}

int ZuSocket::ReceiveFrom(DataBuffer& buffer, int offset, int count, ZuSocketAddress& address) {
  const int n = ClipToBuffer(buffer, offset, count);
  socklen_t size = sizeof address.address;
  const ssize_t r = recvfrom(handle, buffer.Data() + std::max(offset, 0), static_cast<size_t>(n), 0,
                             reinterpret_cast<sockaddr*>(&address.address), &size);
  address.Invalidate();
  return static_cast<int>(r);
}

bool ZuSocket::GetLocalAddress(ZuSocketAddress& address) {
  socklen_t size = sizeof address.address;
  const bool ok = getsockname(handle, reinterpret_cast<sockaddr*>(&address.address), &size) >= 0;
  address.Invalidate();
  return ok;
}

bool ZuSocket::GetRemoteAddress(ZuSocketAddress& address) {
  socklen_t size = sizeof address.address;
  const bool ok = getpeername(handle, reinterpret_cast<sockaddr*>(&address.address), &size) >= 0;
  address.Invalidate();
  return ok;
}

// --- Socket ---

std::shared_ptr<Socket> Socket::Create(const String& protocolName) {
  int p = 0;
  if (protocolName == u"stream") p = 1;
  else if (protocolName == u"server") p = 2;
  else if (protocolName == u"datagram") p = 3;
  else zuError(u"Illegal socket protocol");

  auto handle = std::make_shared<ZuSocket>();
  if (!handle->Open(p)) zuError(u"Socket open failed");
  std::shared_ptr<Socket> socket(new Socket());
  socket->native = std::move(handle);
  socket->protocol = p;
  socket->state = kOpen;
  socket->Start();
  return socket;
}

std::shared_ptr<Socket> Socket::Create(std::shared_ptr<ZuSocket> nativeSocket, int p, int s) {
  std::shared_ptr<Socket> socket(new Socket());
  socket->native = nativeSocket ? std::move(nativeSocket) : std::make_shared<ZuSocket>();
  socket->protocol = p;
  socket->state = s;
  socket->Start();
  return socket;
}

Socket::~Socket() {
  // Only the list of event sources keeps a socket whose operations still run, so a socket goes
  // while a worker may be inside a call on its descriptor only when that list goes, at exit. The
  // descriptor is then left to the end of the process: closed under the running call, its
  // number could be given to another file first. Otherwise the check orders this close after
  // the workers' last calls.
  if (QueuesBusy()) {
    native->handle = -1;
    return;
  }
  CloseLingering();
}

void Socket::Start() {
  readQueue = std::make_shared<AsyncQueue>(shared_from_this());
  writeQueue = std::make_shared<AsyncQueue>(shared_from_this());
  asyncevent::AddAsyncEventSource(shared_from_this());
}

int Socket::Handle() const { return native->handle; }

void Socket::ConnectAsync(const String& host, int port, std::shared_ptr<IOnConnectComplete> onComplete) {
  if ((state & (kOpen | kConnected | kListening)) != kOpen) return;
  // A socket whose earlier connect failed has left the sources; its completion needs them.
  if (!asyncevent::IsRegistered(this)) asyncevent::AddAsyncEventSource(shared_from_this());
  readQueue->Enqueue(std::make_shared<AsyncConnectOp>(native->handle, host, port, std::move(onComplete)));
}

void Socket::SendAsync(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                       std::shared_ptr<IOnSendComplete> onComplete) {
  if (!IsConnected() || !buffer) return;
  const int n = ClipToBuffer(*buffer, offset, count);
  offset = n > 0 ? offset : 0;
  writeQueue->Enqueue(std::make_shared<AsyncSendOp>(native->handle, std::move(buffer), offset, n,
                                                    std::move(onComplete)));
}

void Socket::ReceiveAsync(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                          std::shared_ptr<IOnReceiveComplete> onComplete) {
  if (!IsConnected() || !buffer) return;
  const int n = ClipToBuffer(*buffer, offset, count);
  offset = n > 0 ? offset : 0;
  readQueue->Enqueue(std::make_shared<AsyncReceiveOp>(native->handle, std::move(buffer), offset, n,
                                                      std::move(onComplete)));
}

bool Socket::QueuesBusy() const { return !readQueue->ExecutionIdle() || !writeQueue->ExecutionIdle(); }

void Socket::Close() {
  if (native->handle >= 0) {
    if (QueuesBusy()) {
      shutdown(native->handle, SHUT_RDWR);
      lingering = native->handle;
      native->handle = -1;
    } else {
      native->Close();
    }
  }
  state = 0;
}

void Socket::CloseLingering() {
  if (lingering < 0) return;
  close(lingering);
  lingering = -1;
}

void Socket::UpdateAsyncEvents() {
  readQueue->UpdateAsyncEvents();
  writeQueue->UpdateAsyncEvents();
  if (lingering >= 0 && !QueuesBusy()) CloseLingering();
  // Nothing more can complete on a socket that is not connected and has nothing queued (closed,
  // or its connect failed): it leaves the sources. A connected socket stays for its next
  // operation.
  if (!IsConnected() && lingering < 0 && readQueue->Idle() && writeQueue->Idle()) {
    asyncevent::RemoveAsyncEventSource(this);
  }
}
