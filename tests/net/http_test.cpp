// http_test.cpp: the HTTP client against loopback servers started by the test: the request
// text, the reply parsed however it is split, the status-line rule, and every way an exchange
// can fail (refused, unknown host, silent or closing server, oversized lines and bodies).
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/async_event.h"
#include "net/data_buffer.h"
#include "net/http_request.h"
#include "net/net_support.h"
#include "net/socket.h"

using namespace nettest;

namespace {

const std::string kReply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello";

class HttpTest : public ::testing::Test {
 protected:
  void TearDown() override { net::SetIoTimeout(net::kDefaultIoTimeout); }

  // Starts a request to the listener and returns the server's end of the connection, with the
  // request text read from it into *text.
  int Start(const std::shared_ptr<HttpRequest>& request, std::string* text = nullptr) {
    request->Send();
    const int peer = server.Accept();
    EXPECT_GE(peer, 0);
    const std::string read = ReadRequest(peer);
    if (text != nullptr) *text = read;
    return peer;
  }
  // Dispatches until the recorder has its completion, then a few more times to show that
  // nothing else arrives.
  void AwaitCompletion() {
    ASSERT_TRUE(DispatchUntil([&] { return recorder->calls > 0; }));
    for (int i = 0; i < 5; ++i) asyncevent::UpdateAsyncEvents();
    EXPECT_EQ(recorder->calls, 1);
  }

  Listener server;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(HttpTest, ScoreRequestIsSentExactlyAndItsReplyRead) {
  auto request = std::make_shared<HttpRequest>(
      u"GET", FromBytes(server.Url("/Scores.php?Game=0527&Score=x")), recorder);
  std::string text;
  const int peer = Start(request, &text);
  EXPECT_EQ(text, "GET /Scores.php?Game=0527&Score=x HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(request->ResponseText(), u"");
  Write(peer, kReply);
  close(peer);
  AwaitCompletion();
  EXPECT_EQ(recorder->last, request);
  EXPECT_EQ(request->Status(), 200);
  EXPECT_EQ(request->ResponseText(), u"hello");
}

TEST_F(HttpTest, ReplyIsParsedTheSameHoweverItIsSplit) {
  const size_t headerEnd = kReply.find("\r\n\r\n") + 4;
  struct Case {
    std::string name;
    std::string reply;
    std::function<size_t(size_t)> pieces;
    String text;
  };
  std::vector<Case> cases = {
      {"one byte per receive", kReply, [](size_t) { return 1; }, u"hello"},
      {"utf8 body one byte per receive", "HTTP/1.0 200 OK\r\n\r\nh\xC3\xA9\xE2\x82\xAC", [](size_t) { return 1; },
       u"h\u00e9\u20ac"},
  };
  for (size_t k = 1; k < headerEnd + 1; ++k) {
    cases.push_back({"split at " + std::to_string(k), kReply,
                     [k](size_t at) { return at == 0 ? k : std::string::npos; }, u"hello"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<CountingRequest>(u"GET", FromBytes(server.Url()), recorder);
    const int peer = Start(request);
    FeedInPieces(*request, peer, c.reply, c.pieces);
    close(peer);
    AwaitCompletion();
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->ResponseText(), c.text);
  }
}

TEST_F(HttpTest, StatusLineAndHeaderBlockRules) {
  struct Case {
    const char* name;
    std::string reply;
    int status;
    String text;
  } cases[] = {
      {"status line of two parts", "HTTP/1.1 200\r\n\r\nbody", -1, u""},
      {"lower case, other code", "http/1.1 404 Not Found\r\nA: b\r\n\r\nnope", 404, u"nope"},
      {"not HTTP", "ICY 200 OK\r\n\r\nx", -1, u""},
      {"blank line before the status line", "\r\nHTTP/1.0 200 OK\r\n\r\nx", -1, u""},
      {"line feeds alone", "HTTP/1.0 200 OK\nA: b\n\nbody\r\n", 200, u"body\r\n"},
      {"two spaces", "HTTP/1.0  200 OK\r\n\r\nx", 0, u"x"},
      {"empty body", "HTTP/1.0 204 No Content\r\n\r\n", 204, u""},
      {"closed mid-header", "HTTP/1.0 200 OK\r\nContent-Ty", -1, u""},
      {"closed before anything", "", -1, u""},
      {"invalid utf8 body bytes", "HTTP/1.0 200 OK\r\n\r\nA\xC3", 200, u"A\u00c3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url()), recorder);
    const int peer = Start(request);
    Write(peer, c.reply);
    close(peer);
    AwaitCompletion();
    EXPECT_EQ(request->Status(), c.status);
    EXPECT_EQ(request->ResponseText(), c.text);
  }
}

TEST_F(HttpTest, FailedConnectionsCompleteWithAnEmptyResponse) {
  net::SetIoTimeout(std::chrono::milliseconds(3000));
  Listener closed;
  const std::string refused = closed.Url();
  closed.Close();
  for (const std::string& url : {refused, std::string("http://no-such-host.invalid/"),
                                 std::string("http:///nohost"), std::string("http://127.0.0.1:0/"),
                                 std::string("http://127.0.0.1:70000/")}) {
    SCOPED_TRACE(url);
    recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(url), recorder);
    request->Send();
    AwaitCompletion();
    EXPECT_EQ(request->Status(), -1);
    EXPECT_EQ(request->ResponseText(), u"");
  }
}

TEST_F(HttpTest, ASilentServerEndsTheExchangeAtTheDeadline) {
  net::SetIoTimeout(std::chrono::milliseconds(300));
  auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url()), recorder);
  const int peer = Start(request);
  AwaitCompletion();  // the server never answers nor closes
  EXPECT_EQ(request->ResponseText(), u"");

  // A body that stops arriving ends with what was read.
  recorder = std::make_shared<Recorder>();
  request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url()), recorder);
  const int peer2 = Start(request);
  Write(peer2, "HTTP/1.0 200 OK\r\n\r\npartial");
  AwaitCompletion();
  EXPECT_EQ(request->Status(), 200);
  EXPECT_EQ(request->ResponseText(), u"partial");
  close(peer);
  close(peer2);
}

TEST_F(HttpTest, AHeaderLineLongerThanTheBufferEndsTheExchange) {
  auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url()), recorder);
  const int peer = Start(request);
  std::thread writer([peer] {
    Write(peer, "HTTP/1.0 200 OK\r\nX-Long: " + std::string(HttpRequest::kReceiveBufferSize + 100, 'a') +
                    "\r\n\r\nbody");
  });
  AwaitCompletion();  // finishes without the server closing
  writer.join();
  close(peer);
  EXPECT_EQ(request->ResponseText(), u"");

  // A line just short of the buffer still passes.
  recorder = std::make_shared<Recorder>();
  request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url()), recorder);
  const int peer2 = Start(request);
  Write(peer2, "HTTP/1.0 200 OK\r\nX: " + std::string(HttpRequest::kReceiveBufferSize - 10, 'a') +
                   "\r\n\r\nbody");
  close(peer2);
  AwaitCompletion();
  EXPECT_EQ(request->Status(), 200);
  EXPECT_EQ(request->ResponseText(), u"body");
}

// Writes prefix and then block after block to a peer until a send fails, which only the
// client closing the connection can cause: the writer never stops on its own.
class EndlessWriter {
 public:
  EndlessWriter(int peer, std::string prefix, std::string block)
      : thread_([this, peer, prefix = std::move(prefix), block = std::move(block)] {
          std::string next = prefix;
          for (;;) {
            size_t at = 0;
            while (at < next.size()) {
              const ssize_t n = send(peer, next.data() + at, next.size() - at, MSG_NOSIGNAL);
              if (n <= 0) return;
              at += static_cast<size_t>(n);
              sent_ += static_cast<long long>(n);
            }
            next = block;
          }
        }) {}
  // Waits until a send has failed; the bytes written before.
  long long Join() {
    thread_.join();
    return sent_;
  }

 private:
  std::atomic<long long> sent_{0};
  std::thread thread_;
};

TEST_F(HttpTest, AnEndlessReplyEndsAtOneMebibyteNotAtTheDeadline) {
  // The deadline lies beyond the test's guard, and the server never pauses long enough for a
  // receive to run out anyway: only reaching the cap can end these exchanges, and the client
  // closing the connection is what stops each server.
  net::SetIoTimeout(std::chrono::minutes(5));
  struct Case {
    const char* name;
    std::string prefix, block;
    size_t text;  // characters of the response text
  } cases[] = {
      {"endless body", "HTTP/1.0 200 OK\r\n\r\n", std::string(65536, 'z'),
       static_cast<size_t>(HttpRequest::kMaxResponseBytes)},
      {"endless header lines", "HTTP/1.0 200 OK\r\n", "X-Filler: " + std::string(1000, 'h') + "\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url()), recorder);
    const int peer = Start(request);
    EndlessWriter writer(peer, c.prefix, c.block);
    const bool completed = DispatchUntil([&] { return recorder->calls > 0; });
    EXPECT_TRUE(completed);
    if (!completed) shutdown(peer, SHUT_RDWR);  // stops the writer of a failed case
    EXPECT_GT(writer.Join(), HttpRequest::kMaxResponseBytes);
    close(peer);
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(request->ResponseText().size(), c.text);
  }
}

TEST_F(HttpTest, RequestsLongerThanTheSendBufferGoOutWhole) {
  const std::string longQuery(3 * HttpRequest::kSendBufferSize, 'q');
  auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url("/p?" + longQuery)), recorder);
  std::string text;
  const int peer = Start(request, &text);
  EXPECT_EQ(text, "GET /p?" + longQuery + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  Write(peer, kReply);
  close(peer);
  AwaitCompletion();
  EXPECT_EQ(request->ResponseText(), u"hello");
}

TEST_F(HttpTest, BlanksAndLineBreaksInTheAddressCannotSplitTheRequest) {
  struct Case {
    const char* name;
    String path;
    std::string line;  // the request line sent
  } cases[] = {
      {"blanks and line breaks", u"/a b?x=\r\nEvil: 1", "GET /a%20b?x=%0D%0AEvil:%201 HTTP/1.0"},
      // Characters whose low bytes are a carriage return and a line feed go out as "?".
      {"characters above one byte", u"/a?x=\u010d\u010aEvil:\u0120\u0131", "GET /a?x=??Evil:?? HTTP/1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url("")) + c.path, recorder);
    std::string text;
    const int peer = Start(request, &text);
    EXPECT_EQ(text, c.line + "\r\nHost: 127.0.0.1\r\n\r\n");
    close(peer);
    AwaitCompletion();
  }
}

TEST_F(HttpTest, Send2AddsTheBodyAndItsHeaders) {
  auto request = std::make_shared<HttpRequest>(u"POST", FromBytes(server.Url("/s")), recorder);
  request->Send2(u"\u00e9!", u"text/plain", u"utf8");
  const int peer = server.Accept();
  const std::string expected =
      "POST /s HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\n\xC3\xA9!";
  std::string text = ReadRequest(peer);
  DispatchUntil([&] {
    char chunk[256];
    const ssize_t n = recv(peer, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) text.append(chunk, static_cast<size_t>(n));
    return text.size() >= expected.size();
  });
  EXPECT_EQ(text, expected);
  Write(peer, kReply);
  close(peer);
  AwaitCompletion();
  EXPECT_EQ(request->ResponseText(), u"hello");
}

TEST_F(HttpTest, APeerThatResetsTheConnectionCannotKillTheGame) {
  // A request far larger than the socket buffers, to a server that resets at once: the send
  // fails (no SIGPIPE) and the exchange ends.
  auto request = std::make_shared<HttpRequest>(
      u"GET", FromBytes(server.Url("/?" + std::string(8 << 20, 'x'))), recorder);
  request->Send();
  const int peer = server.Accept();
  linger reset{1, 0};
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(peer);
  AwaitCompletion();
  EXPECT_EQ(request->ResponseText(), u"");
}

TEST_F(HttpTest, AReusedRequestCompletesOncePerExchangeAndItsSocketsAreReleased) {
  const size_t sources = asyncevent::SourceCount();
  auto request = std::make_shared<HttpRequest>();
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    recorder = std::make_shared<Recorder>();
    request->Open(u"GET", FromBytes(server.Url("/" + std::to_string(i))), recorder);
    std::string text;
    const int peer = Start(request, &text);
    EXPECT_EQ(text.rfind("GET /" + std::to_string(i) + " ", 0), 0u);
    Write(peer, "HTTP/1.0 200 OK\r\n\r\n" + std::to_string(i));
    close(peer);
    AwaitCompletion();
    EXPECT_EQ(request->ResponseText(), FromBytes(std::to_string(i)));
    // Closed and idle, the socket leaves the event sources: a long run does not pile them up.
    EXPECT_TRUE(DispatchUntil([&] { return asyncevent::SourceCount() == sources; }));
  }
}

// Abandon lets go of the buffers; the request works again after a new Open.
TEST_F(HttpTest, AnAbandonedRequestCanBeOpenedAndSentAgain) {
  auto request = std::make_shared<HttpRequest>(u"GET", FromBytes(server.Url("/first")), recorder);
  const int first = Start(request);
  request->Abandon();
  close(first);
  auto again = std::make_shared<Recorder>();
  request->Open(u"GET", FromBytes(server.Url("/again")), again);
  std::string text;
  const int peer = Start(request, &text);
  EXPECT_EQ(text.rfind("GET /again ", 0), 0u);
  Write(peer, kReply);
  close(peer);
  ASSERT_TRUE(DispatchUntil([&] { return again->calls > 0; }));
  EXPECT_EQ(recorder->calls, 0);
  EXPECT_EQ(request->ResponseText(), u"hello");
}

// A request that remembers the sockets of its exchanges and the buffer of every receive.
class WatchedRequest : public HttpRequest {
 public:
  using HttpRequest::HttpRequest;
  void OnConnectComplete(bool connected, std::shared_ptr<Socket> s) override {
    sockets.push_back(s);
    socketIds.push_back(s.get());
    HttpRequest::OnConnectComplete(connected, std::move(s));
  }
  void OnReceiveComplete(std::shared_ptr<DataBuffer> buffer, int offset, int count,
                         std::shared_ptr<Socket> s) override {
    receives.push_back({s.get(), buffer.get()});
    HttpRequest::OnReceiveComplete(std::move(buffer), offset, count, std::move(s));
  }
  struct Receive {
    const Socket* socket;
    const DataBuffer* buffer;
  };
  std::vector<std::weak_ptr<Socket>> sockets;
  std::vector<const Socket*> socketIds;  // the same, to compare with after they are gone
  std::vector<Receive> receives;
};

// The game keeps its request object after the exchange. A send still queued when the reply
// ends the exchange holds the request until its completion; a request that held its socket
// in turn would make a cycle that outlives the last dispatch.
TEST_F(HttpTest, AFinishedExchangeLetsGoOfItsSocket) {
  auto request = std::make_shared<WatchedRequest>(u"GET", FromBytes(server.Url("/")), recorder);
  const int peer = Start(request);
  Write(peer, kReply);
  close(peer);
  AwaitCompletion();
  ASSERT_EQ(request->sockets.size(), 1u);
  EXPECT_TRUE(DispatchUntil([&] { return request->sockets[0].expired(); }));
  EXPECT_EQ(request->ResponseText(), u"hello");
}

TEST_F(HttpTest, OpenAbandonsAnExchangeInFlight) {
  auto request = std::make_shared<WatchedRequest>(u"GET", FromBytes(server.Url("/first")), recorder);
  const int first = Start(request);
  auto second = std::make_shared<Recorder>();
  request->Open(u"GET", FromBytes(server.Url("/second")), second);
  std::string text;
  request->Send();
  const int peer = server.Accept();
  text = ReadRequest(peer);
  EXPECT_EQ(text.rfind("GET /second ", 0), 0u);
  Write(first, kReply);  // too late: the first exchange was abandoned
  close(first);
  Write(peer, "HTTP/1.0 200 OK\r\n\r\nsecond");
  close(peer);
  ASSERT_TRUE(DispatchUntil([&] { return second->calls > 0; }));
  for (int i = 0; i < 5; ++i) asyncevent::UpdateAsyncEvents();
  EXPECT_EQ(recorder->calls, 0);
  EXPECT_EQ(second->calls, 1);
  EXPECT_EQ(request->ResponseText(), u"second");
  // The first exchange's receive was still waiting when the second began: the second received
  // into a buffer of its own, never one the old receive's worker could still write.
  ASSERT_EQ(request->sockets.size(), 2u);
  ASSERT_TRUE(DispatchUntil([&] { return request->sockets[0].expired(); }));
  std::vector<const DataBuffer*> oldBuffers, newBuffers;
  for (const auto& r : request->receives) {
    (r.socket == request->socketIds[0] ? oldBuffers : newBuffers).push_back(r.buffer);
  }
  ASSERT_EQ(oldBuffers.size(), 1u);
  ASSERT_FALSE(newBuffers.empty());
  for (const DataBuffer* b : newBuffers) EXPECT_NE(b, oldBuffers[0]);
}

}  // namespace
