// online_bench.cpp: the main-thread cost of the score exchange: building one request (payload,
// scrambling, placeholders) and taking in a reply, from a normal one to the largest body the
// HTTP client hands over (1 MiB), which a hostile server could send every time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kit/modes.h"
#include "kit/online.h"
#include "kit/profile.h"
#include "kit/scores.h"
#include "net/score_protocol.h"

namespace {

using namespace zolt;

void SetUpExchange() {
  SetGameNumber(scoreprotocol::kGorbulinGame);
  SetKeyword(S(scoreprotocol::kGorbulinKeyword));
  ZOLT_ScoreURL = S("http://127.0.0.1:8527/");
  ZOLT_AllowName = 1;
  ZOLT_Levels = 3;
  const std::string name = "Benchmark Bob";
  for (std::size_t i = 0; i < name.size(); ++i) ZOLT_Username[i] = name[i] - 32;
  ZOLT_UserIDA = 20261213;
  ZOLT_UserIDB = 235959999;
  for (int t = 1; t <= 3; ++t) {
    ZOLT_Score[20 * t] = 123456 * t;
    ZOLT_Score[20 * t + 10] = 3600 * t;
  }
}

// SendScores up to the address handed to the opener.
void BM_SendScores(benchmark::State& state) {
  SetUpExchange();
  std::size_t length = 0;
  ZOLT_OpenRequest = [&length](const String& address) { length = address.size(); };
  for (auto _ : state) {
    ZOLT_CanSend = 1;
    SendScores(0);
    benchmark::DoNotOptimize(length);
  }
  state.counters["address_chars"] = static_cast<double>(length);
  ZOLT_OpenRequest = nullptr;
}
BENCHMARK(BM_SendScores);

String NormalReply() {
  std::vector<scoreprotocol::OnlineTable> tables(3);
  for (auto& table : tables) {
    for (int e = 0; e < scoreprotocol::kPlaces; ++e) table[e] = {"Player Number", 99999 - e, 3600};
  }
  return S(scoreprotocol::BuildReply(tables));
}

// A reply as the client delivers it, through the completion.
void BM_TakeInReply(benchmark::State& state) {
  SetUpExchange();
  String reply = NormalReply();
  if (state.range(0) > 0) {
    // The tables, then filler up to the size: one huge last field, or many small ones.
    const bool manyFields = state.range(1) != 0;
    while (reply.size() < static_cast<std::size_t>(state.range(0))) reply += manyFields ? u"{9" : u"A";
  }
  for (auto _ : state) {
    OnHttpRequestComplete(reply);
    benchmark::DoNotOptimize(ZOLT_OnScore[20]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_TakeInReply)->Args({0, 0})->Args({1 << 20, 0})->Args({1 << 20, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
