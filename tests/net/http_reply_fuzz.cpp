// http_reply_fuzz.cpp: feeds arbitrary reply bytes, in arbitrary pieces, through the HTTP
// client's receive completions from a loopback server, and checks that the exchange completes
// exactly once, holds no more than its limit, and gives the same result as the same bytes in a
// single piece. Input: pieces, each a length byte (0 counts as 1) followed by that many bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/async_event.h"
#include "net/net_support.h"

using namespace nettest;

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "http_reply: %s\n", what);
    std::abort();
  }
}

struct Outcome {
  int status;
  String text;
};

Outcome Exchange(Listener& server, const std::string& reply, const std::vector<size_t>& pieces) {
  const size_t sources = asyncevent::SourceCount();
  auto recorder = std::make_shared<Recorder>();
  auto request = std::make_shared<CountingRequest>(u"GET", FromBytes(server.Url("/f")), recorder);
  request->Send();
  const int peer = server.Accept();
  Check(peer >= 0, "no connection");
  ReadRequest(peer);
  size_t piece = 0;
  FeedInPieces(*request, peer, reply, [&](size_t) { return piece < pieces.size() ? pieces[piece++] : 1; });
  close(peer);
  Check(DispatchUntil([&] { return recorder->calls > 0; }, std::chrono::seconds(20)), "never completed");
  for (int i = 0; i < 3; ++i) asyncevent::UpdateAsyncEvents();
  Check(recorder->calls == 1, "completed more than once");
  Check(recorder->last == request, "completed with another request");
  Check(request->ResponseText().size() <= static_cast<size_t>(HttpRequest::kMaxResponseBytes), "over the limit");
  Check(DispatchUntil([&] { return asyncevent::SourceCount() == sources; }, std::chrono::seconds(20)),
        "socket kept registered");
  return {request->Status(), request->ResponseText()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Listener* server = new Listener();  // one for the whole run
  std::string reply;
  std::vector<size_t> pieces;
  for (size_t i = 0; i < size;) {
    const size_t n = std::min<size_t>(data[i] == 0 ? 1 : data[i], size - i - 1);
    ++i;
    if (n == 0) break;
    reply.append(reinterpret_cast<const char*>(data + i), n);
    pieces.push_back(n);
    i += n;
  }
  const Outcome split = Exchange(*server, reply, pieces);
  const Outcome whole = Exchange(*server, reply, {reply.size()});
  Check(split.status == whole.status, "status depends on the split");
  Check(split.text == whole.text, "response text depends on the split");
  return 0;
}
