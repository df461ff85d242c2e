// framing_test.cpp: how gorbulin-scores frames HTTP requests, case by case: the head reader's
// verdict on each, then the real server on loopback, where a refused head ends the connection
// so that bytes a proxy might have read as a body are never answered as a request of their own.
#include <gtest/gtest.h>

#include "server/http_head.h"
#include "server_harness.h"

namespace servertest {
namespace {

using scoreserver::ParseRequestHead;
using scoreserver::Request;

TEST(Framing, HeadsAsHttpOneOneFramesThem) {
  struct Case {
    const char* what;
    std::string head;
    int status;  // 0: accepted
  } cases[] = {
      {"HTTP/1.1 with Host", "GET / HTTP/1.1\r\nHost: scores.example.org\r\n\r\n", 0},
      {"HTTP/1.0 without Host, as old clients send it", "GET / HTTP/1.0\r\n\r\n", 0},
      {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n", 400},
      {"HTTP/1.1 absolute target without Host", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
      {"two Host lines", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"two Host lines alike", "GET / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", 400},
      {"two Host lines of another case", "GET / HTTP/1.1\r\nHost: a\r\nhOsT: a\r\n\r\n", 400},
      {"two Host lines in HTTP/1.0", "GET / HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"Host: a b", "GET / HTTP/1.1\r\nHost: a b\r\n\r\n", 400},
      {"Host with a tab inside", "GET / HTTP/1.1\r\nHost: a\tb\r\n\r\n", 400},
      {"Host with user information", "GET / HTTP/1.1\r\nHost: user@a\r\n\r\n", 400},
      {"Host with a path", "GET / HTTP/1.1\r\nHost: a/b\r\n\r\n", 400},
      {"Host with a port that is no number", "GET / HTTP/1.1\r\nHost: a:80a\r\n\r\n", 400},
      {"Host with two ports", "GET / HTTP/1.1\r\nHost: a:80:81\r\n\r\n", 400},
      {"Host of an unclosed IPv6 address", "GET / HTTP/1.1\r\nHost: [::1\r\n\r\n", 400},
      {"Host with a cut percent code", "GET / HTTP/1.1\r\nHost: a%4\r\n\r\n", 400},
      {"Host that is a port only", "GET / HTTP/1.1\r\nHost: :80\r\n\r\n", 400},
      {"empty Host", "GET / HTTP/1.1\r\nHost:\r\n\r\n", 0},
      {"Host with a port", "GET / HTTP/1.1\r\nHost: 127.0.0.1:8527\r\n\r\n", 0},
      {"Host of an IPv6 address with a port", "GET / HTTP/1.1\r\nHost: [2001:db8::1]:8527\r\n\r\n", 0},
      {"Host with a percent code and sub-delimiters", "GET / HTTP/1.1\r\nHost: a%41!$&'()*+,;=-._~\r\n\r\n", 0},
      {"bare CR inside a header line", "GET / HTTP/1.1\r\nHost: x\rContent-Length: 44\r\n\r\n", 400},
      {"bare CR alone on a line", "GET / HTTP/1.1\r\nHost: x\r\n\r\r\n\r\n", 400},
      {"bare CR inside the request line", "GET /\r HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"bare CR before the request line's end", "GET / HTTP/1.1\r\r\nHost: x\r\n\r\n", 400},
      {"bare CR in a header name", "GET / HTTP/1.1\r\nHost: x\r\nX\rY: 1\r\n\r\n", 400},
      {"NUL in a header", std::string("GET / HTTP/1.1\r\nHost: x\r\nX: a\0b\r\n\r\n", 35), 400},
      {"control byte in a header", "GET / HTTP/1.1\r\nHost: x\r\nX: a\x01" "b\r\n\r\n", 400},
      {"DEL in a header", "GET / HTTP/1.1\r\nHost: x\r\nX: a\x7f" "b\r\n\r\n", 400},
      {"tab and bytes above ASCII in a header", "GET / HTTP/1.1\r\nHost: x\r\nX: a\tcaf\xc3\xa9\r\n\r\n", 0},
      {"blank before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
      {"folded Host", "GET / HTTP/1.1\r\nHost: x\r\n y\r\n\r\n", 400},
      {"bare LF line ends", "GET / HTTP/1.1\nHost: x\n\n", 0},
      {"CR LF and bare LF mixed", "GET / HTTP/1.1\r\nHost: x\n\r\n", 0},
      {"a body", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n", 413},
      {"a chunked body", "GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 413},
      {"Content-Length 0 twice", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 00\r\n\r\n", 0},
      {"Content-Length as a list", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 0, 0\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request request;
    std::string reason;
    EXPECT_EQ(ParseRequestHead(c.head, request, reason), c.status) << reason;
    if (c.status != 0) {
      EXPECT_FALSE(reason.empty());
      EXPECT_EQ(reason.find('\n'), std::string::npos);
    }
  }
}

TEST(Framing, ForwardedForLinesAreJoinedInOrder) {
  Request request;
  std::string reason;
  ASSERT_EQ(ParseRequestHead("GET / HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 192.0.2.1, 10.0.0.1\r\n"
                             "x-forwarded-for:  10.0.0.2 \r\n\r\n",
                             request, reason),
            0)
      << reason;
  EXPECT_TRUE(request.hasForwardedFor);
  EXPECT_EQ(request.forwardedFor, "192.0.2.1, 10.0.0.1, 10.0.0.2");
  Request plain;
  ASSERT_EQ(ParseRequestHead("GET / HTTP/1.1\r\nHost: x\r\n\r\n", plain, reason), 0);
  EXPECT_FALSE(plain.hasForwardedFor);
  // An empty header is a header: from a trusted proxy it counts as malformed.
  Request empty;
  ASSERT_EQ(ParseRequestHead("GET / HTTP/1.1\r\nHost: x\r\nX-Forwarded-For:\r\n\r\n", empty, reason), 0);
  EXPECT_TRUE(empty.hasForwardedFor);
}

// Counts the status lines in everything the server sent on one connection.
int Answers(const HttpResult& reply) {
  const std::string all = reply.head + "\r\n\r\n" + reply.body;
  int count = 0;
  for (size_t at = all.find("HTTP/1.1 "); at != std::string::npos; at = all.find("HTTP/1.1 ", at + 1)) {
    if (at + 12 < all.size() && std::isdigit(static_cast<unsigned char>(all[at + 9])) && all[at + 12] == ' ') ++count;
  }
  return count;
}

// What a proxy that ends lines at a bare CR would pass on: a head and a 44-byte "body" that is
// itself a request. The server refuses the head, answers once and closes: the hidden request
// is never answered.
TEST(Framing, ARefusedHeadEndsTheConnection) {
  ServerProcess server("", {"--rate-limit", "0"});
  ASSERT_TRUE(server.running()) << server.Log();
  const std::string hidden = "GET /scores.json HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    const char* what;
    std::string head;
  } cases[] = {
      {"bare CR hides a Content-Length", "GET / HTTP/1.1\r\nHost: x\rContent-Length: " +
                                             std::to_string(hidden.size()) + "\r\n\r\n"},
      {"no Host", "GET / HTTP/1.1\r\n\r\n"},
      {"two Host lines", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n"},
      {"Host: a b", "GET / HTTP/1.1\r\nHost: a b\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpResult reply = RawExchange(server.port(), c.head + hidden);
    EXPECT_EQ(reply.status, 400) << reply.head;
    EXPECT_TRUE(reply.closed);
    EXPECT_NE(reply.head.find("Connection: close"), std::string::npos) << reply.head;
    EXPECT_EQ(Answers(reply), 1) << reply.body;
    EXPECT_EQ(reply.body.find("\"tables\""), std::string::npos) << "the hidden request was answered";
  }
  // The same two requests well framed are both answered on the one connection.
  const HttpResult both = RawExchange(server.port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n"
                                                     "GET /scores.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(both.status, 200) << both.head;
  EXPECT_EQ(Answers(both), 2) << both.body;
  // The game's own request: HTTP/1.0, answered as before.
  EXPECT_EQ(RawExchange(server.port(), "GET /scores.json HTTP/1.0\r\n\r\n").status, 200);
}

}  // namespace
}  // namespace servertest
