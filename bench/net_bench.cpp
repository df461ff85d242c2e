// net_bench.cpp: round trips of one score-sized HTTP GET against a loopback server, and the
// main-thread cost of the per-update dispatch when nothing is pending.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "net/async_event.h"
#include "net/http_request.h"
#include "net/socket.h"

namespace {

// A server on its own thread that answers every request with a score-sized reply and closes.
class ScoreServer {
 public:
  ScoreServer() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 64);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\nOnlineScores";
    for (int field = 1; field < 66; ++field) reply += "{" + std::string(field % 4 == 2 ? "Player Name  " : "12345");
    thread = std::thread([this] { Serve(); });
  }
  ~ScoreServer() {
    stop.store(true);
    thread.join();
    close(listener);
  }
  int port = 0;

 private:
  void Serve() {
    while (!stop.load()) {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 50) != 1) continue;
      const int peer = accept(listener, nullptr, nullptr);
      if (peer < 0) continue;
      std::string request;
      char chunk[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(peer, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        request.append(chunk, static_cast<size_t>(n));
      }
      send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(peer);
    }
  }
  int listener = -1;
  std::string reply;
  std::atomic<bool> stop{false};
  std::thread thread;
};

class Done : public IOnHttpRequestComplete {
 public:
  void OnHttpRequestComplete(std::shared_ptr<HttpRequest>) override { ++calls; }
  int calls = 0;
};

void BM_ScoreGetRoundTrip(benchmark::State& state) {
  ScoreServer server;
  // A payload the size the score exchange sends: ID, name, numbers and three best scores,
  // scrambled and with placeholders.
  std::string payload;
  for (int i = 0; i < 24; ++i) payload += "Ab3*!U!*x";
  const String url = FromBytes("http://127.0.0.1:" + std::to_string(server.port) +
                               "/Scores.php?Game=0527&Score=" + payload);
  auto done = std::make_shared<Done>();
  size_t bytes = 0;
  for (auto _ : state) {
    const int before = done->calls;
    auto request = std::make_shared<HttpRequest>(u"GET", url, done);
    request->Send();
    while (done->calls == before) {
      asyncevent::UpdateAsyncEvents();
      std::this_thread::yield();
    }
    bytes += request->ResponseText().size();
  }
  // Let the last sockets leave the event sources.
  for (int i = 0; i < 1000 && asyncevent::SourceCount() > 0; ++i) {
    asyncevent::UpdateAsyncEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["reply_bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ScoreGetRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The update's dispatch with no source at all, and with idle open sockets registered.
void BM_DispatchNothingPending(benchmark::State& state) {
  std::vector<std::shared_ptr<Socket>> sockets;
  for (int i = 0; i < state.range(0); ++i) sockets.push_back(Socket::Create(u"stream"));
  for (auto _ : state) asyncevent::UpdateAsyncEvents();
  for (auto& socket : sockets) socket->Close();
  asyncevent::UpdateAsyncEvents();
}
BENCHMARK(BM_DispatchNothingPending)->Arg(0)->Arg(1)->Arg(4);

}  // namespace
