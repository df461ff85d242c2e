// socket_test.cpp: the asynchronous socket against loopback servers: connect results, calls in
// the wrong state, the peer's close, Close, registration and the fatal errors.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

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

}  // namespace
