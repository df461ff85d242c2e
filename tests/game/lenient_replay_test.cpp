// lenient_replay_test.cpp: the whole game played from journals again and again in one process,
// as the fuzz front end plays its inputs: each journal starts from the kit's start-up state, so
// what it does does not depend on the journals played before it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/replay.h"

namespace {

namespace fs = std::filesystem;

std::string Corpus(const std::string& name) {
  std::ifstream in(fs::path(std::getenv("GORBULIN_SOURCE_DIR")) / "tests/game/corpus/game" / name,
                   std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The digest at the end of the journal (or of its first 5000 updates).
std::string Play(const std::string& journal) {
  game::PlayLenient(reinterpret_cast<const uint8_t*>(journal.data()), journal.size(), 5000, [] {});
  return game::RunDigest();
}

TEST(LenientReplay, AJournalPlaysAlikeWhateverWasPlayedBeforeIt) {
  // The game saves its profile in the working directory: a folder of the test's own.
  const fs::path dir = fs::temp_directory_path() / ("lenient_replay_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  game::SetHeadlessDataDirectory(std::getenv("GORBULIN_BINARY_DIR"));

  const std::string shortRun = Corpus("session-short.jrnl");
  const std::string busyRun = Corpus("session-credits-pause.jrnl");
  ASSERT_GT(shortRun.size(), 1000u);
  ASSERT_GT(busyRun.size(), 1000u);
  const std::string first = Play(shortRun);
  // The credits, the pause menu, the options and a game leave the kit far from where it started.
  const std::string busy = Play(busyRun);
  EXPECT_NE(busy, first);
  EXPECT_EQ(Play(shortRun), first);
  EXPECT_EQ(Play(busyRun), busy);

  fs::current_path(previous);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
