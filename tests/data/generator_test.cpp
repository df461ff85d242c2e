// generator_test.cpp: the data generator's command line, and that its output is the same,
// byte for byte, on every run (the build's data folder against a fresh run).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "kit/text.h"

namespace fs = std::filesystem;

namespace {

// Runs the generator with the given arguments; the exit status, output into *out.
int RunGenerator(const std::string& args, std::string* out = nullptr) {
  std::string cmd = std::string(ASSETGEN_PATH) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // The build's data folder is also CMake's build folder of data/: only assets count.
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".png" && ext != ".wav" && ext != ".ogg")) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

fs::path TempDir(const char* tag) {
  std::string t = (fs::temp_directory_path() / (std::string("assetgen_") + tag + "_XXXXXX")).string();
  char* made = mkdtemp(t.data());
  return made ? fs::path(made) : fs::path();
}

TEST(Generator, CommandLine) {
  std::string out;
  EXPECT_EQ(RunGenerator("--help", &out), 0);
  EXPECT_NE(out.find("usage: gorbulin_assetgen OUTPUT_DIR"), std::string::npos);
  const char* kBad[] = {"", "one two", "--bogus", "''"};
  for (const char* args : kBad) {
    EXPECT_EQ(RunGenerator(args, &out), 2) << "arguments: " << args;
    EXPECT_NE(out.find("usage:"), std::string::npos) << "arguments: " << args;
  }
  // An output folder that cannot be made is a failure of the run, not of the usage.
  fs::path dir = TempDir("blocked");
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir / "file") << "x";
  EXPECT_EQ(RunGenerator((dir / "file" / "data").string(), &out), 1);
  EXPECT_NE(out.find("cannot create"), std::string::npos);
  fs::remove_all(dir);
}

// The text writer advances by its width table; the font picture's glyphs are drawn centred in
// spans of the generator's widths. The two must be the same for every code the writer reads.
TEST(Generator, FontIsDrawnForTheTextWritersWidths) {
  std::string out;
  ASSERT_EQ(RunGenerator("--font-advances", &out), 0);
  std::istringstream lines(out);
  int code = 0, width = 0, count = 0;
  while (lines >> code >> width) {
    ASSERT_GE(code, 32);
    ASSERT_LT(code - 32, static_cast<int>(zolt::ZOLT_FontKern.size()));
    EXPECT_EQ(zolt::ZOLT_FontKern[code - 32], width) << "code " << code;
    ++count;
  }
  EXPECT_EQ(count, static_cast<int>(zolt::ZOLT_FontKern.size()));
}

TEST(Generator, OutputIsTheSameOnEveryRun) {
  const char* bin = std::getenv("GORBULIN_BINARY_DIR");
  if (!bin) bin = GORBULIN_BUILD_DIR;
  auto built = ReadTree(fs::path(bin) / "data");
  ASSERT_EQ(built.size(), 35u);  // 28 game files and the application icon in 7 sizes
  fs::path dir = TempDir("again");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(RunGenerator((dir / "data").string()), 0);
  auto again = ReadTree(dir / "data");
  fs::remove_all(dir);
  ASSERT_EQ(again.size(), built.size());
  for (const auto& [name, bytes] : built) {
    auto it = again.find(name);
    ASSERT_NE(it, again.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
  }
}

}  // namespace
