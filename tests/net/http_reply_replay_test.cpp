// http_reply_replay_test.cpp: replays the http_reply fuzz target's seed corpus, and pieces of
// a reply cut at seeded random points, through the target's entry point in the main build,
// which aborts on anything it finds wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Feed(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(HttpReplyReplayTest, SeedCorpus) {
  const std::filesystem::path dir =
      std::filesystem::path(std::getenv("GORBULIN_SOURCE_DIR")) / "tests/net/corpus/http_reply";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    Feed(std::string(std::istreambuf_iterator<char>(in), {}));
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

TEST(HttpReplyReplayTest, RandomCuts) {
  const std::string reply = "HTTP/1.0 200 OK\r\nX: y\r\n\r\nh\xC3\xA9llo w\xE2\x82\xACrld";
  std::mt19937 random(527);
  for (int round = 0; round < 20; ++round) {
    std::string input;
    for (size_t at = 0; at < reply.size();) {
      const size_t n = std::min<size_t>(1 + random() % 6, reply.size() - at);
      input += static_cast<char>(n);
      input += reply.substr(at, n);
      at += n;
    }
    Feed(input);
  }
}

}  // namespace
