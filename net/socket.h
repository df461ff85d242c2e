// socket.h: IPv4 sockets. ZuSocket wraps one POSIX socket handle with blocking calls; Socket
// owns a ZuSocket and two operation queues (connects and receives on one worker, sends on
// another) and offers asynchronous connect, send and receive whose completions arrive on the
// main thread during asyncevent::UpdateAsyncEvents. Everything here is called on the main
// thread unless it says otherwise.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <netinet/in.h>

#include "host/zu_string.h"
#include "net/async_event.h"

class AsyncQueue;
class DataBuffer;
class Socket;

namespace net {
// The deadline of each blocking socket operation (name resolution and connect together, one
// send, one receive). An operation that runs out completes as failed. 10 seconds unless set;
// tests shorten it. Read when an operation is queued (connect) or a socket is opened.
inline constexpr std::chrono::milliseconds kDefaultIoTimeout{10000};
void SetIoTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds IoTimeout();
}  // namespace net

// An IPv4 address and port, with its dotted-decimal text made on first request.
class ZuSocketAddress {
 public:
  ZuSocketAddress();
  ZuSocketAddress(const String& host, int port);  // host resolved on the calling thread
  String Host();
  int Port() const;
  // Call after changing address: the text form is made again on the next request.
  void Invalidate() { hostValid = false; }

  sockaddr_in address{};

 private:
  String host;
  bool hostValid = false;
};

// One socket handle. None of the calls raises; each gives success or the system's result.
class ZuSocket {
 public:
  ZuSocket() = default;
  ZuSocket(int handle, int protocol);  // owns an existing handle
  ~ZuSocket();
  ZuSocket(const ZuSocket&) = delete;
  ZuSocket& operator=(const ZuSocket&) = delete;

  // 1 stream, 2 server (both TCP with TCP_NODELAY), 3 datagram (UDP); fails when already open.
  bool Open(int protocol);
  void Close();
  // Blocking, within net::IoTimeout(). Fails for a host that does not resolve.
  bool Connect(const String& host, int port);
  bool Bind(const String& host, int port);
  bool Listen(int backlog);
  bool Accept();
  std::shared_ptr<ZuSocket> Accepted();
  // Byte counts as the system calls give them (-1 on failure), clipped to the buffer.
  int Send(DataBuffer& buffer, int offset, int count);
  int Receive(DataBuffer& buffer, int offset, int count);
  int SendTo(DataBuffer& buffer, int offset, int count, ZuSocketAddress& address);
  int ReceiveFrom(DataBuffer& buffer, int offset, int count, ZuSocketAddress& address);
  bool GetLocalAddress(ZuSocketAddress& address);
  bool GetRemoteAddress(ZuSocketAddress& address);

  int handle = -1;    // -1 when closed
  int protocol = 0;   // 1 stream, 2 server, 3 datagram
  int accepted = -1;  // the handle of the last Accept, -1 when none
};

// --- Completion interfaces (main thread, inside the dispatch) ---

class IOnConnectComplete {
 public:
  virtual ~IOnConnectComplete() = default;
  virtual void OnConnectComplete(bool connected, std::shared_ptr<Socket> socket) = 0;
};

// count: bytes transferred; for a receive 0 when the peer closed; -1 on failure or timeout.
class IOnSendComplete {
 public:
  virtual ~IOnSendComplete() = default;
  virtual void OnSendComplete(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                              std::shared_ptr<Socket> socket) = 0;
};

class IOnReceiveComplete {
 public:
  virtual ~IOnReceiveComplete() = default;
  virtual void OnReceiveComplete(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                                 std::shared_ptr<Socket> socket) = 0;
};

// A socket registers itself as an event source when it is made. Once it is not connected
// (closed, or its connect failed) and every operation it queued has completed, it takes itself
// out of the list again, so a long run that makes a socket per request does not keep them all;
// a new ConnectAsync registers it again.
class Socket : public IAsyncEventSource, public std::enable_shared_from_this<Socket> {
 public:
  static constexpr int kOpen = 1, kBound = 2, kConnected = 4, kListening = 8;

  // "stream", "server" or "datagram"; any other text is the runtime error "Illegal socket
  // protocol", a handle that cannot be made is "Socket open failed". The socket is open.
  static std::shared_ptr<Socket> Create(const String& protocol);
  // Wraps an existing native socket (an accepted connection).
  static std::shared_ptr<Socket> Create(std::shared_ptr<ZuSocket> native, int protocol, int state);
  ~Socket() override;

  bool IsOpen() const { return (state & kOpen) != 0; }
  bool IsConnected() const { return (state & kConnected) != 0; }
  bool IsListening() const { return (state & kListening) != 0; }

  // Only on an open socket that is neither connected nor listening; otherwise nothing is
  // queued and no completion follows.
  void ConnectAsync(const String& host, int port, std::shared_ptr<IOnConnectComplete> onComplete);
  // Only on a connected socket; otherwise nothing is queued and no completion follows. offset
  // and count are clipped to the buffer, whose bytes belong to the worker until the completion.
  void SendAsync(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                 std::shared_ptr<IOnSendComplete> onComplete);
  void ReceiveAsync(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                    std::shared_ptr<IOnReceiveComplete> onComplete);
  // Closes the handle (a blocked send or receive returns at once) and clears the state.
  void Close();
  // Connect and receive completions first, then send completions.
  void UpdateAsyncEvents() override;

  int Handle() const;  // -1 once closed
  int protocol = 0;
  int state = 0;  // kOpen | kBound | kConnected | kListening

 private:
  Socket() = default;
  void Start();
  bool QueuesBusy() const;
  void CloseLingering();

  std::shared_ptr<ZuSocket> native;
  std::shared_ptr<AsyncQueue> readQueue;
  std::shared_ptr<AsyncQueue> writeQueue;
  // A handle closed while a worker may still use it: shut down at once (which wakes the
  // worker) and closed when no operation can touch it, so its number is never reused under a
  // worker's feet.
  int lingering = -1;
};
