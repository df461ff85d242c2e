// socket_test.cpp: the asynchronous socket against loopback servers: connect results, calls in
// the wrong state, the peer's close, Close, registration and the fatal errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/async_event.h"
#include "net/data_buffer.h"
#include "net/net_support.h"
#include "net/socket.h"

using namespace nettest;

namespace {

// Records every completion a socket delivers.
class Completions : public IOnConnectComplete, public IOnSendComplete, public IOnReceiveComplete {
 public:
  void OnConnectComplete(bool ok, std::shared_ptr<Socket>) override {
    ++connects;
    connected = ok;
  }
  void OnSendComplete(std::shared_ptr<DataBuffer>, int, int count, std::shared_ptr<Socket>) override {
    sent.push_back(count);
  }
  void OnReceiveComplete(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                         std::shared_ptr<Socket>) override {
    received.push_back(count);
    if (count > 0) text += Narrow(buffer->PeekString(offset, count, u"ascii"));
  }
  int connects = 0;
  bool connected = false;
  std::vector<int> sent;
  std::vector<int> received;
  std::string text;
};

class SocketTest : public ::testing::Test {
 protected:
  void TearDown() override { net::SetIoTimeout(net::kDefaultIoTimeout); }

  // A socket connected to the listener, and the server's end.
  std::shared_ptr<Socket> Connected(int* peer) {
    auto socket = Socket::Create(u"stream");
    socket->ConnectAsync(u"127.0.0.1", server.port, done);
    *peer = server.Accept();
    EXPECT_TRUE(DispatchUntil([&] { return done->connects == 1; }));
    EXPECT_TRUE(done->connected);
    EXPECT_EQ(socket->state, Socket::kOpen | Socket::kBound | Socket::kConnected);
    return socket;
  }
  // A few dispatches, for things that must not happen.
  static void Settle() {
    for (int i = 0; i < 20; ++i) {
      asyncevent::UpdateAsyncEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  Listener server;
  std::shared_ptr<Completions> done = std::make_shared<Completions>();
};

TEST_F(SocketTest, ConnectToANameThatDoesNotResolveFails) {
  net::SetIoTimeout(std::chrono::milliseconds(3000));
  auto socket = Socket::Create(u"stream");
  socket->ConnectAsync(u"no-such-host.invalid", 80, done);
  EXPECT_EQ(done->connects, 0);  // only inside the dispatch
  ASSERT_TRUE(DispatchUntil([&] { return done->connects == 1; }));
  EXPECT_FALSE(done->connected);
  EXPECT_FALSE(socket->IsConnected());
  EXPECT_TRUE(socket->IsOpen());  // a failed connect leaves the state at open
}

// A listener whose accept queue is full: the kernel drops a new connection's handshake, so a
// connect to it waits until it is refused, closed or out of time.
class StalledListener {
 public:
  StalledListener() {
    listen(server.fd, 1);  // a queue of two connections, both taken by the fillers
    for (int& fd : fillers) {
      fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(server.port));
      EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
  }
  ~StalledListener() { Close(); }
  // Nothing listens on the port any more: the next retry of a waiting connect is refused.
  void Close() {
    server.Close();
    for (int& fd : fillers) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  Listener server;
  int fillers[2] = {-1, -1};
};

TEST_F(SocketTest, ConnectionsThatFailCompleteAsNotConnectedAndLeaveTheSources) {
  struct Case {
    const char* name;
    int timeoutMs;  // the connect's deadline
    // Starts the connect; may act on the socket or the server afterwards.
    std::function<void(const std::shared_ptr<Socket>&, const std::shared_ptr<Completions>&)> run;
  };
  // Beyond the test's 30-second guard: only the refusal or the close can end those connects.
  constexpr int kNever = 120000;
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  const Case cases[] = {
      {"closed port", kNever,
       [](const auto& socket, const auto& completions) {
         Listener closed;
         const int port = closed.port;
         closed.Close();
         socket->ConnectAsync(u"127.0.0.1", port, completions);
       }},
      {"listener closed after the connect started", kNever,
       [&](const auto& socket, const auto& completions) {
         StalledListener stalled;
         socket->ConnectAsync(u"127.0.0.1", stalled.server.port, completions);
         settle();  // the worker waits for an answer to its handshake now
         stalled.Close();
       }},
      {"closed while connecting", kNever,
       [&](const auto& socket, const auto& completions) {
         StalledListener stalled;
         socket->ConnectAsync(u"127.0.0.1", stalled.server.port, completions);
         settle();
         socket->Close();
         EXPECT_FALSE(socket->IsOpen());
       }},
      {"deadline", 300,
       [](const auto& socket, const auto& completions) {
         StalledListener stalled;
         socket->ConnectAsync(u"127.0.0.1", stalled.server.port, completions);
         ASSERT_TRUE(DispatchUntil([&] { return completions->connects == 1; }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::SetIoTimeout(std::chrono::milliseconds(c.timeoutMs));
    auto calls = std::make_shared<Completions>();
    auto socket = Socket::Create(u"stream");
    c.run(socket, calls);
    ASSERT_TRUE(DispatchUntil([&] { return calls->connects == 1; }));
    EXPECT_FALSE(calls->connected);
    EXPECT_FALSE(socket->IsConnected());
    EXPECT_EQ(socket->state & (Socket::kBound | Socket::kConnected), 0);
    EXPECT_TRUE(DispatchUntil([&] { return !asyncevent::IsRegistered(socket.get()); }));
    Settle();
    EXPECT_EQ(calls->connects, 1);
  }
}

TEST_F(SocketTest, ASocketWhoseConnectFailedMayConnectAgain) {
  Listener closed;
  const int port = closed.port;
  closed.Close();
  auto socket = Socket::Create(u"stream");
  socket->ConnectAsync(u"127.0.0.1", port, done);
  ASSERT_TRUE(DispatchUntil([&] { return done->connects == 1 && !asyncevent::IsRegistered(socket.get()); }));
  EXPECT_TRUE(socket->IsOpen());
  // Registered again for its next connect, whose completion arrives as usual.
  socket->ConnectAsync(u"127.0.0.1", server.port, done);
  EXPECT_TRUE(asyncevent::IsRegistered(socket.get()));
  const int peer = server.Accept();
  ASSERT_TRUE(DispatchUntil([&] { return done->connects == 2; }));
  EXPECT_TRUE(done->connected);
  EXPECT_TRUE(socket->IsConnected());
  close(peer);
}

TEST_F(SocketTest, AReceiveAndASendFinishedTogetherCompleteReceiveFirst) {
  int peer = -1;
  auto socket = Connected(&peer);
  auto in = std::make_shared<DataBuffer>(16);
  auto out = std::make_shared<DataBuffer>(4);
  out->PokeString(0, u"ping", u"ascii");
  // The send is queued first and finishes first; still the receive completes before it when
  // both are delivered by one dispatch. Tried a few times: the two may finish on either side
  // of a dispatch.
  std::vector<std::string> order;
  class Log : public IOnSendComplete, public IOnReceiveComplete {
   public:
    explicit Log(std::vector<std::string>* o) : order(o) {}
    void OnSendComplete(std::shared_ptr<DataBuffer>, int, int, std::shared_ptr<Socket>) override {
      order->push_back("send");
    }
    void OnReceiveComplete(std::shared_ptr<DataBuffer>, int, int, std::shared_ptr<Socket>) override {
      order->push_back("receive");
    }
    std::vector<std::string>* order;
  };
  auto log = std::make_shared<Log>(&order);
  bool together = false;
  for (int attempt = 0; attempt < 10 && !together; ++attempt) {
    order.clear();
    socket->SendAsync(out, 0, 4, log);
    socket->ReceiveAsync(in, 0, 16, log);
    // No dispatch until both have finished on their workers.
    char got[4];
    for (int i = 0; i < 10000 && recv(peer, got, sizeof got, MSG_DONTWAIT) != 4; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Write(peer, "pong");
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * (attempt + 1)));
    asyncevent::UpdateAsyncEvents();
    together = order.size() == 2;
    if (together) {
      EXPECT_EQ(order, (std::vector<std::string>{"receive", "send"}));
    }
    ASSERT_TRUE(DispatchUntil([&] { return order.size() == 2; }));
  }
  EXPECT_TRUE(together) << "never finished together";
  close(peer);
}

TEST_F(SocketTest, SendsAndReceivesUntilThePeerCloses) {
  int peer = -1;
  auto socket = Connected(&peer);
  auto out = std::make_shared<DataBuffer>(5);
  out->PokeString(0, u"hello", u"ascii");
  auto in = std::make_shared<DataBuffer>(64);
  socket->ReceiveAsync(in, 0, 64, done);  // blocks on its worker while the send goes out
  socket->SendAsync(out, 1, 100, done);   // clipped to the buffer: "ello"
  char got[8] = {};
  ASSERT_TRUE(DispatchUntil([&] { return recv(peer, got, sizeof got, MSG_DONTWAIT) == 4; }));
  EXPECT_EQ(std::string(got), "ello");
  ASSERT_TRUE(DispatchUntil([&] { return done->sent.size() == 1; }));
  EXPECT_EQ(done->sent[0], 4);

  Write(peer, "abc");
  ASSERT_TRUE(DispatchUntil([&] { return done->received.size() == 1; }));
  EXPECT_EQ(done->text, "abc");
  socket->ReceiveAsync(in, 0, 64, done);
  close(peer);
  ASSERT_TRUE(DispatchUntil([&] { return done->received.size() == 2; }));
  EXPECT_EQ(done->received[1], 0);  // the peer closed
}

TEST_F(SocketTest, CallsInTheWrongStateAreIgnoredWithoutACompletion) {
  auto buffer = std::make_shared<DataBuffer>(8);
  auto fresh = Socket::Create(u"stream");
  fresh->SendAsync(buffer, 0, 8, done);
  fresh->ReceiveAsync(buffer, 0, 8, done);

  int peer = -1;
  auto socket = Connected(&peer);
  socket->ConnectAsync(u"127.0.0.1", server.port, done);  // already connected

  auto closed = Socket::Create(u"stream");
  closed->Close();
  closed->ConnectAsync(u"127.0.0.1", server.port, done);
  Settle();
  EXPECT_EQ(done->connects, 1);  // the one of Connected
  EXPECT_TRUE(done->sent.empty());
  EXPECT_TRUE(done->received.empty());
  close(peer);
}

TEST_F(SocketTest, CloseWakesABlockedReceiveAndTheSocketLeavesTheSources) {
  Settle();  // sockets of earlier tests that are done leave the sources first
  const size_t sources = asyncevent::SourceCount();
  int peer = -1;
  auto socket = Connected(&peer);
  EXPECT_EQ(asyncevent::SourceCount(), sources + 1);  // registered once, when made
  EXPECT_TRUE(asyncevent::IsRegistered(socket.get()));

  socket->ReceiveAsync(std::make_shared<DataBuffer>(16), 0, 16, done);
  Settle();  // the receive is blocked on its worker now
  socket->Close();
  EXPECT_FALSE(socket->IsOpen());
  EXPECT_FALSE(socket->IsConnected());
  EXPECT_EQ(socket->Handle(), -1);
  socket->Close();  // a second Close does nothing
  ASSERT_TRUE(DispatchUntil([&] { return done->received.size() == 1; }));
  EXPECT_LE(done->received[0], 0);
  EXPECT_TRUE(DispatchUntil([&] { return !asyncevent::IsRegistered(socket.get()); }));
  EXPECT_EQ(asyncevent::SourceCount(), sources);
  close(peer);
}

// A socket goes while a worker may still be inside a call on its descriptor only when the list
// of event sources goes (at exit). Its descriptor is then left open: closed under the running
// call, the number could be given to another file before the call returns. An idle socket
// closes its descriptor when it goes.
TEST_F(SocketTest, ASocketThatGoesBusyLeavesItsDescriptorToTheRunningCall) {
  auto open = [](int fd) { return fcntl(fd, F_GETFD) != -1; };
  int peer = -1;
  auto idle = Connected(&peer);
  const int idleFd = idle->Handle();
  asyncevent::RemoveAsyncEventSource(idle.get());
  idle.reset();
  EXPECT_FALSE(open(idleFd));
  close(peer);

  done = std::make_shared<Completions>();
  auto busy = Connected(&peer);
  const int busyFd = busy->Handle();
  busy->ReceiveAsync(std::make_shared<DataBuffer>(16), 0, 16, done);
  Settle();  // the receive waits on its worker now
  asyncevent::RemoveAsyncEventSource(busy.get());
  busy.reset();
  EXPECT_TRUE(open(busyFd));
  close(peer);  // the receive returns; its worker ends
}

TEST_F(SocketTest, ProtocolsOpenTheirKindOfSocket) {
  for (const char16_t* protocol : {u"stream", u"server", u"datagram"}) {
    auto socket = Socket::Create(protocol);
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_GE(socket->Handle(), 0);
    socket->Close();
  }
}

// From here on the process cannot make any new handle.
void NoNewHandles() {
  rlimit none{};
  setrlimit(RLIMIT_NOFILE, &none);
}

TEST(SocketDeathTest, UnknownProtocolsAndMissingHandlesAreRuntimeErrors) {
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Socket::Create(u"udp");
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : Illegal socket protocol\n");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        // One socket first: the sanitizers check each type once and need a handle for it.
        Socket::Create(u"stream");
        NoNewHandles();
        Socket::Create(u"stream");
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : Socket open failed\n");
  auto socket = Socket::Create(u"stream");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        asyncevent::AddAsyncEventSource(socket);
      },
      ::testing::ExitedWithCode(255), "^Kestle Runtime Error : Async event source is already active\n");
}

TEST(ZuSocketTest, BlockingCallsAndAddresses) {
  Listener server;
  ZuSocket client;
  EXPECT_FALSE(client.Open(4));
  ASSERT_TRUE(client.Open(1));
  EXPECT_FALSE(client.Open(1));  // already open
  ASSERT_TRUE(client.Connect(u"127.0.0.1", server.port));
  ZuSocketAddress remote;
  ASSERT_TRUE(client.GetRemoteAddress(remote));
  EXPECT_EQ(remote.Host(), u"127.0.0.1");
  EXPECT_EQ(remote.Port(), server.port);
  const int peer = accept(server.fd, nullptr, nullptr);
  DataBuffer buffer(4);
  buffer.PokeString(0, u"ping", u"ascii");
  EXPECT_EQ(client.Send(buffer, 0, 4), 4);
  close(peer);
  client.Close();
  EXPECT_EQ(client.handle, -1);
  ZuSocket other;
  ASSERT_TRUE(other.Open(1));
  EXPECT_FALSE(other.Connect(u"", server.port));  // no host: never this machine by accident
}

// The blocking connect (the workers' path, and ZuSocket's own) reports a connection only when
// there is a peer, and a handle whose connect failed connects afresh next time.
TEST(ZuSocketTest, BlockingConnectsWithoutAPeerFail) {
  struct Case {
    const char* name;
    int timeoutMs;
    // Connects `client`, possibly acting on it or the server from another thread meanwhile.
    std::function<bool(ZuSocket& client)> run;
  };
  const auto later = [](std::function<void()> act) {
    return std::thread([act] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      act();
    });
  };
  const Case cases[] = {
      {"closed port", 5000,
       [](ZuSocket& client) {
         Listener closed;
         const int port = closed.port;
         closed.Close();
         return client.Connect(u"127.0.0.1", port);
       }},
      {"port 0", 5000, [](ZuSocket& client) { return client.Connect(u"127.0.0.1", 0); }},
      {"port 65536", 5000, [](ZuSocket& client) { return client.Connect(u"127.0.0.1", 65536); }},
      {"deadline", 300,
       [](ZuSocket& client) {
         StalledListener stalled;
         return client.Connect(u"127.0.0.1", stalled.server.port);
       }},
      {"listener closed while waiting", 20000,
       [&](ZuSocket& client) {
         StalledListener stalled;
         std::thread closer = later([&] { stalled.Close(); });
         const bool connected = client.Connect(u"127.0.0.1", stalled.server.port);
         closer.join();
         return connected;
       }},
      {"shut down while waiting", 20000,
       [&](ZuSocket& client) {
         StalledListener stalled;
         const int handle = client.handle;
         std::thread closer = later([handle] { shutdown(handle, SHUT_RDWR); });
         const bool connected = client.Connect(u"127.0.0.1", stalled.server.port);
         closer.join();
         return connected;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::SetIoTimeout(std::chrono::milliseconds(c.timeoutMs));
    ZuSocket client;
    ASSERT_TRUE(client.Open(1));
    EXPECT_FALSE(c.run(client));
    ZuSocketAddress remote;
    EXPECT_FALSE(client.GetRemoteAddress(remote));
  }
  net::SetIoTimeout(net::kDefaultIoTimeout);

  Listener server;
  ZuSocket client;
  ASSERT_TRUE(client.Open(1));
  Listener closed;
  const int port = closed.port;
  closed.Close();
  EXPECT_FALSE(client.Connect(u"127.0.0.1", port));
  EXPECT_TRUE(client.Connect(u"127.0.0.1", server.port));
  ZuSocketAddress remote;
  ASSERT_TRUE(client.GetRemoteAddress(remote));
  EXPECT_EQ(remote.Port(), server.port);
}

}  // namespace
