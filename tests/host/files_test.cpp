// files_test.cpp: resource path mapping, text decoding, the state file (including failed
// saves that must leave the previous file alone), whole-file loading, the date and the
// browser launcher.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/files.h"
#include "host/glfw_game.h"
#include "host/headless_game.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory that becomes the working directory for the test.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gorbulin-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  fs::path dir, old;
};

// --- Paths ---

TEST(Paths, FixDataPath) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"common/circle.png", u"kestle://data/common/circle.png"},
      {u"kestle://data/x.png", u"kestle://data/x.png"},
      {u"http://example.com/a", u"http://example.com/a"},
      {u"c:/x.png", u"c:/x.png"},
      {u"./x.png", u"./x.png"},
      {u"/x.png", u"/x.png"},
      {u"a/b:/c", u"kestle://data/a/b:/c"},
      {u"x.png", u"kestle://data/x.png"},
      {u"", u"kestle://data/"},
  };
  for (const auto& c : cases) EXPECT_EQ(data::FixDataPath(c.in), c.out) << ToUtf8(c.in);
}

TEST(Paths, MapResourcePath) {
  const String app = u"/opt/g";
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"kestle://data/common/x.png", u"/opt/g/data/common/x.png"},
      {u"kestle://internal/save", u"/opt/g/internal/save"},
      {u"kestle://external/a/b", u"/opt/g/external/a/b"},
      {u"kestle://other/x", u""},
      {u"kestle:data/x", u""},
      {u"./.kestlestate", u"./.kestlestate"},
      {u"/abs/x", u"/abs/x"},
      {u"rel/x", u"rel/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(MapResourcePath(c.in, app), c.out) << ToUtf8(c.in);
}

TEST(Paths, GlfwHostMapsBelowTheExecutableDirectory) {
  const String exeDir = ExecutableDirectory();
  ASSERT_FALSE(exeDir.empty());
  EXPECT_NE(exeDir.back(), u'/');
  EXPECT_TRUE(fs::exists(ToUtf8(exeDir) + "/host_files_test"));

  ZuGlfwGame host;  // no window: only the path mapping is used
  EXPECT_EQ(host.PathToFilePath(u"kestle://data/a.png"), exeDir + u"/data/a.png");
  EXPECT_EQ(host.PathToFilePath(u"kestle://internal/a"), exeDir + u"/internal/a");
  EXPECT_EQ(host.PathToFilePath(u"kestle://nowhere/a"), u"");
  EXPECT_EQ(host.OpenFile(u"kestle://nowhere/a", u"rb"), nullptr);
}

TEST_F(TempDirTest, DataPathsOpenBesideTheExecutableWhateverTheWorkingDirectory) {
  ZuHeadlessGame host;
  host.appDirectory = FromBytes(dir.string());
  fs::create_directories(dir / "data/common");
  WriteFile(dir / "data/common/circle.txt", "round");
  fs::create_directory(dir / "elsewhere");
  fs::current_path(dir / "elsewhere");
  EXPECT_EQ(host.LoadString(data::FixDataPath(u"common/circle.txt")), u"round");
}

// --- Text decoding ---

TEST(DecodeText, Table) {
  const struct {
    std::string bytes;
    String text;
  } cases[] = {
      {"", u""},
      {"ZOLT_v2.0|", u"ZOLT_v2.0|"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xE2\x82\xAC!", u"\u20ac!"},
      {"\xEF\xBB\xBF" "ab", u"ab"},
      {std::string("\xFF\xFE" "a\0\xAC\x20", 6), u"a\u20ac"},
      {std::string("\xFE\xFF\0a\x20\xAC", 6), u"a\u20ac"},
      {std::string("\xFF\xFE" "a\0b", 5), u"a"},  // a last odd byte is ignored
      {"\xFF\xFE", u""},
      // Malformed UTF-8: the whole text is read one character per byte.
      {"\xE9", u"\u00e9"},
      {"a\xC3", u"a\u00c3"},                       // cut off by the end
      {"\x80z", u"\u0080z"},                        // stray continuation byte
      {"\xC3(", u"\u00c3("},                        // wrong continuation byte
      {"\xF0\x9F\x98\x80", u"\u00f0\u009f\u0098\u0080"},  // four-byte lead
      {"\xEF\xBB\xBF\xE9", u"\u00e9"},             // byte fallback after the skipped mark
      {"\xEF\xBB", u"\u00ef\u00bb"},                // two bytes only: no mark to skip
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes), c.text) << testing::PrintToString(c.bytes);
  }
}

TEST(EncodeState, UsesUpToThreeBytesAndNoMark) {
  EXPECT_EQ(EncodeState(u"A\u00e9\u20ac"), "A\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(EncodeState(u"\u07ff\u0800"), "\xDF\xBF\xE0\xA0\x80");
  EXPECT_EQ(EncodeState(String(1, char16_t(0xD83D))), "\xED\xA0\xBD");  // a lone half
}

TEST(EncodeState, EveryStringRoundTripsThroughTheDecoder) {
  // Deterministic pseudo-random strings over all 16-bit codes, with the boundaries of the
  // one-, two- and three-byte forms and lone surrogate halves weighted in.
  const char16_t edges[] = {0x00, 0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                            0xFFFD, 0xFFFE, 0xFFFF, u'|'};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int n = 0; n < 3000; ++n) {
    String text(next() % 24, u' ');
    for (auto& c : text) {
      c = (next() & 1) ? edges[next() % std::size(edges)] : static_cast<char16_t>(next() >> 8);
    }
    // A leading U+FEFF is written as EF BB BF and then read as a byte-order mark.
    if (!text.empty() && text[0] == 0xFEFF) text[0] = u'x';
    ASSERT_EQ(DecodeText(EncodeState(text)), text) << ToUtf8(text).size();
  }
}

// --- State file ---

TEST_F(TempDirTest, StateRoundTripsThroughTheFile) {
  ZuHeadlessGame host;
  EXPECT_EQ(host.LoadState(), u"");  // no file yet
  EXPECT_EQ(host.SaveState(u"\u00e9"), 0);
  EXPECT_EQ(ReadFile(".kestlestate"), "\xC3\xA9");
  EXPECT_EQ(host.LoadState(), u"\u00e9");

  const String profile = u"ZOLT_v2.0|name|\u20ac|" + String(5000, u'x');
  EXPECT_EQ(host.SaveState(profile), 0);
  EXPECT_EQ(host.LoadState(), profile);
  EXPECT_EQ(host.SaveState(u""), 0);
  EXPECT_EQ(fs::file_size(".kestlestate"), 0u);

  WriteFile(".kestlestate", "\xE9");
  EXPECT_EQ(host.LoadState(), u"\u00e9");
  WriteFile(".kestlestate", std::string("\xFF\xFE" "h\0i\0", 6));
  EXPECT_EQ(host.LoadState(), u"hi");

  // Only the state file is left behind: no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Runs SaveState in a child process (so limits and identities stay there); its result.
int SaveInChild(const std::function<void()>& prepare, const String& state) {
  const pid_t pid = fork();
  if (pid == 0) {
    prepare();
    ZuHeadlessGame host;
    _exit(host.SaveState(state) + 10);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) - 10 : -100;
}

TEST_F(TempDirTest, FailedSavesLeaveThePreviousFileUntouched) {
  WriteFile(".kestlestate", "ZOLT_v2.0|previous");
  const String big(10000, u'n');

  // A short write: the file size limit stops the write part way.
  const int shortWrite = SaveInChild(
      [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
      },
      big);
  EXPECT_EQ(shortWrite, -2);
  EXPECT_EQ(ReadFile(".kestlestate"), "ZOLT_v2.0|previous");

  // A directory the player cannot write to (dropping root, which could write anyway).
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  const int unwritable = SaveInChild(
      [] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
      },
      big);
  EXPECT_EQ(unwritable, -1);
  EXPECT_EQ(ReadFile(".kestlestate"), "ZOLT_v2.0|previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(TempDirTest, SaveKeepsThePreviousFilesPermissions) {
  WriteFile(".kestlestate", "old");
  fs::permissions(".kestlestate", fs::perms::owner_read | fs::perms::owner_write);
  ZuHeadlessGame host;
  ASSERT_EQ(host.SaveState(u"new"), 0);
  EXPECT_EQ(fs::status(".kestlestate").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// --- Saving: temporary file, failures, crashes ---

// File operations that record every call and can make one kind of call fail.
class TracingOps : public SaveFileOps {
 public:
  std::vector<std::string> calls;
  std::string failing;  // the call that fails ("open", "write", "sync", "close", "rename")
  int tempFd = -1;

  int Open(const std::string& path, int flags, int mode) override {
    if (Fails("open")) return -1;
    const int fd = SaveFileOps::Open(path, flags, mode);
    tempFd = path.ends_with(".tmp") ? fd : -1;
    calls.push_back("open " + path);
    return fd;
  }
  long Write(int fd, const void* data, size_t size) override {
    if (Fails("write")) return -1;
    calls.push_back(fd == tempFd ? "write temp" : "write");
    return SaveFileOps::Write(fd, data, size);
  }
  int Sync(int fd) override {
    if (Fails("sync")) return -1;
    calls.push_back(fd == tempFd ? "sync temp" : "sync directory");
    return SaveFileOps::Sync(fd);
  }
  int Close(int fd) override {
    calls.push_back(fd == tempFd ? "close temp" : "close directory");
    const int result = SaveFileOps::Close(fd);
    return Fails("close") ? -1 : result;
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails("rename")) return -1;
    calls.push_back("rename " + from + " " + to);
    return SaveFileOps::Rename(from, to);
  }
  int Unlink(const std::string& path) override {
    calls.push_back("unlink " + path);
    return SaveFileOps::Unlink(path);
  }

 private:
  bool Fails(const std::string& call) {
    if (failing != call) return false;
    calls.push_back(call + " fails");
    errno = EIO;
    return true;
  }
};

// The names in the working directory.
std::vector<std::string> Listing() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(TempDirTest, SaveFlushesTheTemporaryFileBeforeRenamingIt) {
  TracingOps ops;
  ASSERT_EQ(ReplaceFileAtomically("./state", "new bytes", nullptr, ops), 0);
  const std::vector<std::string> expected = {
      "open ./state.tmp",  "write temp",     "sync temp",     "close temp",
      "rename ./state.tmp ./state", "open .", "sync directory", "close directory"};
  EXPECT_EQ(ops.calls, expected);
  EXPECT_EQ(ReadFile("state"), "new bytes");
}

TEST_F(TempDirTest, EveryFailingStepKeepsThePreviousFileAndRemovesTheTemporaryOne) {
  const struct {
    const char* failing;
    int result;
  } cases[] = {{"open", -1}, {"write", -2}, {"sync", -2}, {"close", -2}, {"rename", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    WriteFile("state", "previous");
    TracingOps ops;
    ops.failing = c.failing;
    std::string reason;
    EXPECT_EQ(ReplaceFileAtomically("./state", "new bytes", &reason, ops), c.result);
    EXPECT_NE(reason.find(std::strerror(EIO)), std::string::npos) << reason;
    EXPECT_EQ(ReadFile("state"), "previous");
    EXPECT_EQ(Listing(), std::vector<std::string>{"state"});
    // Nothing is renamed once a step before it failed.
    for (const std::string& call : ops.calls) EXPECT_FALSE(call.starts_with("rename ./")) << call;
  }
}

// A folder with something in it cannot be replaced by a file: the save says so, and leaves
// no temporary file behind.
TEST_F(TempDirTest, RenameOntoAFolderFailsWithoutLeavingTheTemporaryFile) {
  fs::create_directories(".kestlestate/kept");
  ZuHeadlessGame host;
  EXPECT_EQ(host.SaveState(u"profile"), -1);
  EXPECT_NE(host.SaveStateError().find(".kestlestate"), std::string::npos) << host.SaveStateError();
  EXPECT_EQ(Listing(), std::vector<std::string>{".kestlestate"});
  EXPECT_TRUE(fs::exists(".kestlestate/kept"));
}

// A crash during a save leaves the fixed temporary file; the next save writes over it and
// renames it, so there is never a second one.
TEST_F(TempDirTest, SaveAfterACrashTakesOverTheLeftTemporaryFile) {
  WriteFile(".kestlestate", "previous");
  WriteFile(".kestlestate.tmp", "half a profile from a save that was cut short");
  fs::permissions(".kestlestate.tmp", fs::perms::owner_read);
  ZuHeadlessGame host;
  EXPECT_EQ(host.SaveState(u"whole"), 0);
  EXPECT_EQ(host.SaveStateError(), "");
  EXPECT_EQ(ReadFile(".kestlestate"), "whole");
  EXPECT_EQ(Listing(), std::vector<std::string>{".kestlestate"});
}

// Kills a process that saves over and over at random moments. After every kill the state
// file holds one of the saved texts whole, and at most one temporary file lies beside it;
// the next save leaves none. GORBULIN_SAVE_KILLS sets the number of kills (tools/save-kills.sh
// runs 500).
TEST_F(TempDirTest, KillsDuringSavesLeaveAWholeFileAndAtMostOneTemporaryFile) {
  const char* wanted = std::getenv("GORBULIN_SAVE_KILLS");
  const int kills = wanted ? std::atoi(wanted) : 25;
  // Texts of a real profile's size, each recognisable whole.
  std::vector<String> texts;
  for (char c : {'a', 'b', 'c'}) texts.push_back(u"ZOLT_v2.0|" + String(60000, static_cast<char16_t>(c)) + u"|");
  {
    ZuHeadlessGame host;
    ASSERT_EQ(host.SaveState(texts[0]), 0);
  }
  std::mt19937 rng(20240229);
  int mostTemporaryFiles = 0, leftTemporary = 0;
  for (int kill = 0; kill < kills; ++kill) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ZuHeadlessGame host;
      for (size_t i = 0;; ++i) host.SaveState(texts[i % texts.size()]);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + rng() % 20000));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    int temporary = 0;
    for (const std::string& name : Listing()) {
      if (name != ".kestlestate") ++temporary;
    }
    mostTemporaryFiles = std::max(mostTemporaryFiles, temporary);
    leftTemporary += temporary;
    ASSERT_LE(temporary, 1) << "after kill " << kill;
    const String saved = DecodeText(ReadFile(".kestlestate"));
    ASSERT_TRUE(std::find(texts.begin(), texts.end(), saved) != texts.end()) << "after kill " << kill;
  }
  ZuHeadlessGame host;
  ASSERT_EQ(host.SaveState(texts[1]), 0);
  EXPECT_EQ(Listing(), std::vector<std::string>{".kestlestate"});
  std::printf("%d kills: the state file was whole every time; a temporary file was left by %d of "
              "them, never more than %d at once\n",
              kills, leftTemporary, mostTemporaryFiles);
}

// --- Whole files ---

TEST_F(TempDirTest, LoadDataReadsWholeFilesOfAnySize) {
  ZuHeadlessGame host;
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{10000}}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
    WriteFile("blob.bin", bytes);
    int length = -1;
    auto buffer = host.LoadData(u"./blob.bin", &length);
    ASSERT_NE(buffer, nullptr) << size;
    ASSERT_EQ(length, static_cast<int>(size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), size), bytes);
  }
  int length = -1;
  EXPECT_EQ(host.LoadData(u"./missing.bin", &length), nullptr);
  EXPECT_EQ(host.LoadString(u"./missing.txt"), u"");
}

// --- Date ---

TEST(GetDate, FillsAsFarAsTheArrayReaches) {
  ZuHeadlessGame host;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);

  std::vector<int> three(3, -1);
  host.GetDate(three);
  EXPECT_EQ(three[0], local.tm_year + 1900);
  EXPECT_EQ(three[1], local.tm_mon + 1);
  EXPECT_GE(three[2], 1);
  EXPECT_LE(three[2], 31);

  std::vector<int> ten(10, -1);
  host.GetDate(ten);
  EXPECT_GE(ten[3], 0);
  EXPECT_LE(ten[3], 23);
  EXPECT_GE(ten[5], 0);
  EXPECT_LE(ten[5], 60);
  EXPECT_EQ(ten[6], 0);
  EXPECT_EQ(ten[7], -1);
  EXPECT_EQ(ten[9], -1);

  std::vector<int> none;
  host.GetDate(none);  // nothing to fill, nothing touched
}

// --- Browser ---

// Processes whose parent is this one, zombies included (without reaping any).
int ChildProcesses() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = ReadFile(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    int ppid = 0;
    fields >> state >> ppid;
    if (ppid == getpid()) ++count;
  }
  return count;
}

TEST_F(TempDirTest, LaunchUrlStartsXdgOpenAndReapsIt) {
  // A stand-in xdg-open that records its argument.
  const fs::path bin = dir / "bin";
  fs::create_directory(bin);
  WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/../opened.tmp\"\n"
                              "mv \"$(dirname \"$0\")/../opened.tmp\" \"$(dirname \"$0\")/../opened\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);

  ZuGlfwGame host;
  host.OpenUrl(u"http://example.com/a?b=c&d=\u00e9");
  setenv("PATH", savedPath.c_str(), 1);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(dir / "opened") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadFile(dir / "opened"), "http://example.com/a?b=c&d=\xE9");

  // The child is reaped in the background: no zombie stays behind.
  int children = ChildProcesses();
  while (children > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    children = ChildProcesses();
  }
  EXPECT_EQ(children, 0);
}

TEST(LaunchUrl, FailsWithoutTheLauncher) {
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(LaunchUrl(u"http://example.com/"));
  setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
