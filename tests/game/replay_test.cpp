// replay_test.cpp: the run journal: what is written comes back as written, and the real program
// refuses every kind of broken journal with one line on standard error and status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless_game.h"
#include "host/journal.h"
#include "host/runtime.h"

namespace {

namespace fs = std::filesystem;

// --- Building journals byte by byte, as the format describes them ---

void Var(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
void Text(std::string& out, const std::string& s) {
  Var(out, s.size());
  out += s;
}
std::string Header(const std::string& version, int journalVersion = journal::kVersion,
                   const char* magic = "GORBJRNL") {
  std::string out(magic, 8);
  Var(out, journalVersion);
  Text(out, version);
  Var(out, 0);  // flags
  Var(out, 0);  // seed
  Text(out, "");
  return out;
}
std::string Event(char tag, uint32_t update) {
  std::string out(1, tag);
  Var(out, update);
  return out;
}
// A mouse ('M') or touch ('P') event at window pixels (x, y).
std::string Pointer(char tag, uint32_t update, int kind, int data, float x, float y) {
  std::string out = Event(tag, update);
  Var(out, static_cast<uint64_t>(kind));
  Var(out, static_cast<uint32_t>(data) << 1 ^ (data < 0 ? 0xffffffffu : 0u));
  for (float f : {x, y}) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  }
  return out;
}
// The same for a motion reading: kind 10, data 0, x, y, z.
std::string Motion(uint32_t update, float x, float y, float z) {
  std::string out = Pointer('A', update, 10, 0, x, y);
  uint32_t bits = 0;
  std::memcpy(&bits, &z, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

std::string Updates(int count) {
  std::string out;
  for (int u = 1; u <= count; ++u) out += Event('U', u);
  return out;
}

fs::path TempDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("game_replay_test_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The folder goes when the program's tests are done.
class TempDirCleanup : public testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(TempDir(), ignored);
  }
};
[[maybe_unused]] testing::Environment* const kCleanup = testing::AddGlobalTestEnvironment(new TempDirCleanup);

fs::path WriteFile(const std::string& name, const std::string& bytes) {
  const fs::path path = TempDir() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Game() { return std::string(std::getenv("GORBULIN_BINARY_DIR")) + "/gorbulin"; }

// The program's version, as --version prints it ("gorbulin 1.0.0").
std::string GameVersion() {
  FILE* p = popen((Game() + " --version").c_str(), "r");
  char line[128] = {};
  if (p) {
    if (!std::fgets(line, sizeof line, p)) line[0] = 0;
    pclose(p);
  }
  std::string v = line;
  v = v.substr(v.find(' ') + 1);
  while (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

struct Outcome {
  int status = -1;
  std::string out, err;
  double seconds = 0;
};

// Runs a headless replay of the file in the temporary folder.
Outcome Replay(const fs::path& journal) {
  const fs::path out = TempDir() / "out.txt", err = TempDir() / "err.txt";
  const std::string command = "cd '" + TempDir().string() + "' && ASAN_OPTIONS=detect_leaks=0 '" + Game() +
                              "' --replay '" + journal.string() + "' --headless > '" + out.string() +
                              "' 2> '" + err.string() + "'";
  const auto start = std::chrono::steady_clock::now();
  const int raw = std::system(command.c_str());
  Outcome o;
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = ReadFile(out);
  o.err = ReadFile(err);
  return o;
}

// --- What is written comes back ---

// A delegate that asks the journal what the game asks it, with its own "live" answers, and
// logs what it was given: a replay must log the same whatever its live answers are.
struct Probe : ZuGameDelegate {
  bool replay = false;
  std::vector<std::string> log;
  int Live(int v) const { return replay ? -999 : v; }
  void Note(const std::string& what) { log.push_back(std::to_string(journal::UpdateNumber()) + " " + what); }

  void StartGame() override {
    int w = Live(1280), h = Live(720);
    journal::DeviceSize(w, h);
    Note("size " + std::to_string(w) + "x" + std::to_string(h));
    const String state = replay ? String() : String(u"Kestle\U0001F600|") + String(1, char16_t(0xD800)) + u"x";
    const String loaded = journal::StateLoaded(state);
    Note("state " + std::to_string(loaded.size()) + " " + std::to_string(loaded[6]) + " " + std::to_string(loaded[9]));
    Note("clock " + std::to_string(journal::Clock(Live(5000))));
  }
  void UpdateGame() override {
    const int n = journal::UpdateNumber();
    Note("clock " + std::to_string(journal::Clock(Live(5000 - 3000 * n))));  // a clock that goes back
    std::vector<int> date{Live(2026), 12, 13, 10, 4, 59 - n, 0};
    journal::Date(date);
    Note("date " + std::to_string(date[0]) + " " + std::to_string(date[5]));
    float jx[2] = {}, jy[2] = {}, jz[2] = {};
    bool buttons[32] = {};
    const bool present = journal::Joystick(0, jx, jy, jz, buttons, [&] {
      if (n == 3) return false;  // pulled out: a host then leaves the outputs alone
      jx[0] = 0.5f;
      jy[1] = -0.25f * n;
      buttons[31] = n == 2;
      return true;
    });
    Note("joy " + std::to_string(present) + " " + std::to_string(jx[0]) + " " + std::to_string(jy[1]) + " " +
         std::to_string(buttons[31]));
    int status = 200;
    String body = u"OnlineScores|\u00e9";
    if (!replay && n == 2) journal::OnlineReply(status, body);  // a reply arrives, as the game hands it on
    if ((!replay && n == 2) || journal::NextOnlineReply(&status, &body)) {
      Note("reply " + std::to_string(status) + " " + std::to_string(body.back()));
    }
    journal::VirtualScreen(800, 400 + 50 * (n / 2));
  }
  void KeyEvent(int event, int data) override { Note("key " + std::to_string(event) + " " + std::to_string(data)); }
  void MouseEvent(int event, int data, float x, float y) override {
    Note("mouse " + std::to_string(event) + " " + std::to_string(data) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void SuspendGame() override { Note("suspend"); }
  void ResumeGame() override { Note("resume"); }
  void RenderGame() override { Note("render"); }
};

TEST(Journal, AReplayGivesTheGameWhatTheRecordingGaveIt) {
  const fs::path path = TempDir() / "round.jrnl";
  journal::Header header;
  header.gameVersion = "9.9";
  header.seedGiven = true;
  header.seed = 10410;
  header.scoreUrl = "http://example.org/";
  Probe recorded;
  {
    ZuHeadlessGame host;
    host.SetDelegate(&recorded);
    ASSERT_TRUE(journal::StartRecording(path.string(), header, nullptr));
    host.StartGame();
    host.KeyEvent(ZuGameEvent::KeyDown, 38);
    host.UpdateGame();
    host.MouseEvent(ZuGameEvent::MouseMove, -1, 12.5f, -3.75f);
    host.RenderGame();
    host.UpdateGame();
    host.SuspendGame();
    host.UpdateGame();  // suspended: no update
    host.KeyEvent(ZuGameEvent::KeyUp, 38);
    host.ResumeGame();
    host.UpdateGame();
    journal::Stop();  // as a crash leaves it: no end of the run
  }
  Probe replayed;
  replayed.replay = true;
  journal::Header back;
  std::string error;
  ASSERT_TRUE(journal::StartReplay(path.string(), &back, &error)) << error;
  EXPECT_EQ(back.gameVersion, "9.9");
  EXPECT_TRUE(back.seedGiven);
  EXPECT_EQ(back.seed, 10410);
  EXPECT_EQ(back.scoreUrl, "http://example.org/");
  int w = 0, h = 0;
  journal::FirstDeviceSize(&w, &h);
  EXPECT_EQ(w * 10000 + h, 1280 * 10000 + 720);
  {
    ZuHeadlessGame host;
    host.SetDelegate(&replayed);
    host.StartGame();
    // The devices of the replaying host do not reach the game.
    host.KeyEvent(ZuGameEvent::KeyDown, 65);
    host.SuspendGame();
    EXPECT_EQ(journal::Play(host, {}), journal::PlayResult::JournalEnded);
  }
  journal::Stop();
  EXPECT_EQ(replayed.log, recorded.log);
  EXPECT_GE(recorded.log.size(), 19u);
}

// Recording stops at 64 MiB with one message; what was written stays a whole journal.
TEST(Journal, RecordingStopsAtSixtyFourMebibytes) {
  const fs::path path = TempDir() / "limit.jrnl";
  ASSERT_TRUE(journal::StartRecording(path.string(), journal::Header{}, nullptr));
  const String state(journal::kMaxTextBytes / 2, u'x');  // one event of 16 MiB
  testing::internal::CaptureStderr();
  for (int i = 0; i < 6; ++i) {
    journal::Update();
    EXPECT_EQ(journal::StateLoaded(state).size(), state.size());  // the game goes on as before
    journal::StepEnd();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  journal::Stop();
  EXPECT_NE(said.find("reached 64 MiB; recording stopped at update 4"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  const std::string bytes = ReadFile(path);
  EXPECT_LE(bytes.size(), journal::kMaxBytes);
  EXPECT_GT(bytes.size(), journal::kMaxBytes - journal::kMaxTextBytes - 64);
  std::string error;
  EXPECT_TRUE(journal::CheckJournal(bytes, nullptr, &error)) << error;
  fs::remove(path);
}

// --- Broken journals ---

TEST(Journal, BrokenJournalsAreRefusedWithOneLineAndStatusTwo) {
  const std::string version = GameVersion();
  const std::string good = Header(version);
  std::string keyCut = good + Updates(3) + Event('K', 3);
  keyCut += '\x01';  // the key's kind, and then nothing
  // Where it ends and where the event it ends in begins, so neither reads as the file's length.
  const std::string keyCutSays = "cut off at byte " + std::to_string(keyCut.size()) + ", in the middle of a key event " +
                                 "that begins at byte " + std::to_string(good.size() + Updates(3).size());
  std::string unknownCut = good + Updates(1) + "?";  // an unknown tag without its update number
  struct Case {
    const char* name;
    std::string bytes;
    std::string says;  // part of the one line on standard error
  };
  const std::vector<Case> cases = {
      {"empty", "", "empty"},
      {"truncated mid-event", keyCut, keyCutSays},
      {"truncated in an unknown event", unknownCut, "in the middle of an event that begins"},
      {"a header and nothing after it", good, "the journal ends before the first update (it was cut short there)"},
      {"truncated in the header", good.substr(0, good.size() - 2),
       "cut off at byte " + std::to_string(good.size() - 2) + ", in the middle of its header"},
      {"wrong version", Header(version, journal::kVersion + 1), "version"},
      {"wrong magic", Header(version, journal::kVersion, "GORBJRNX"), "not a Gorbulin journal"},
      {"event for update 10 after update 20", good + Updates(20) + Event('K', 10) + "\x01\x4c", "update 10"},
      {"update numbers that skip", good + Updates(2) + Event('U', 4), "update 4"},
      {"unknown event", good + Updates(1) + Event('?', 1), "unknown"},
      {"a key no device has", good + Updates(1) + Event('K', 1) + "\x01\xb0\x09", "impossible key"},
      {"a mouse button no mouse has", good + Updates(1) + Event('M', 1) + "\x04\x08" + std::string(8, '\0'), "impossible button"},
      {"events after the end", good + Updates(1) + Event('E', 1) + Event('U', 2), "after the end"},
      // A button pressed far beyond any window, then moved as far the other way.
      {"mouse at 1e10 then -1e10",
       good + Updates(1) + Pointer('M', 1, 4, 0, 1e10f, 1e10f) + Pointer('M', 1, 6, -1, -1e10f, -1e10f),
       "impossible position"},
      {"touch 0 at 1e10 then -1e10",
       good + Updates(1) + Pointer('P', 1, 7, 0, 1e10f, 1e10f) + Pointer('P', 1, 9, 0, -1e10f, -1e10f),
       "impossible position"},
      {"a pointer just beyond 2^24 pixels", good + Updates(1) + Pointer('M', 1, 6, -1, 0, -16777218.0f),
       "impossible position"},
      {"a touch at no number", good + Updates(1) + Pointer('P', 1, 7, 3, std::numeric_limits<float>::quiet_NaN(), 0),
       "impossible position"},
      {"a motion reading of infinity",
       good + Updates(1) + Motion(1, 0, 0, std::numeric_limits<float>::infinity()), "impossible value"},
      {"another game version", Header(version + ".1") + Updates(1), "recorded by gorbulin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Replay(WriteFile("broken.jrnl", c.bytes));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    ASSERT_FALSE(o.err.empty());
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;  // exactly one line
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_LT(o.seconds, 10) << "a broken journal must be refused at once";  // generous: a shared machine
  }
}

// A valid journal of exactly `total` bytes (tens of MiB): state-file events of at most 16 MiB,
// then renders and, for an odd byte, a clock reading.
std::string JournalOfSize(size_t total) {
  std::string out = Header("1") + Updates(1);
  const size_t fullEvent = 2 + 4 + journal::kMaxTextBytes;  // tag, update, 4-byte count, text
  while (total - out.size() > fullEvent + 64) {
    out += Event('L', 1);
    Var(out, journal::kMaxTextBytes / 2);
    out.append(journal::kMaxTextBytes, 'a');
  }
  const size_t units = (total - out.size() - 6 - 10) / 2;  // leaves 10 or 11 bytes
  EXPECT_GE(units, size_t{1} << 21);  // its count takes 4 bytes
  out += Event('L', 1);
  Var(out, units);
  out.append(2 * units, 'a');
  if ((total - out.size()) % 2 == 1) out += Event('T', 1) + std::string(1, '\0');
  while (out.size() < total) out += Event('R', 1);
  EXPECT_EQ(out.size(), total);
  return out;
}

// Every limit of the journal at exactly its value is taken and one past it refused.
TEST(Journal, LimitsHoldAtExactlyTheirValue) {
  const std::string head = Header("1") + Updates(1);
  auto key = [&](int kind, int data) {
    std::string out = head + Event('K', 1);
    Var(out, static_cast<uint64_t>(kind));
    Var(out, static_cast<uint32_t>(data) << 1 ^ (data < 0 ? 0xffffffffu : 0u));
    return out;
  };
  auto text = [&](size_t units) {
    std::string out = head + Event('L', 1);
    Var(out, units);
    out.append(2 * units, 'a');
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool taken;
  };
  const Case cases[] = {
      {"key 511", key(1, 511), true},
      {"key 512", key(2, 512), false},
      {"key 0", key(1, 0), true},
      {"key -1", key(1, -1), false},
      {"character U+10FFFF", key(3, 0x10ffff), true},
      {"character U+110000", key(3, 0x110000), false},
      {"mouse button 2", head + Pointer('M', 1, 4, 2, 0, 0), true},
      {"mouse button 3", head + Pointer('M', 1, 4, 3, 0, 0), false},
      {"touch 31", head + Pointer('P', 1, 7, 31, 0, 0), true},
      {"touch 32", head + Pointer('P', 1, 7, 32, 0, 0), false},
      {"a move (-1)", head + Pointer('P', 1, 9, -1, 0, 0), true},
      {"touch -2", head + Pointer('P', 1, 9, -2, 0, 0), false},
      {"a text of 16 MiB", text(journal::kMaxTextBytes / 2), true},
      {"a text of 16 MiB and 2 bytes", text(journal::kMaxTextBytes / 2 + 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(journal::CheckJournal(c.bytes, nullptr, &error), c.taken) << error;
  }

  // The whole file: 64 MiB is replayed, a byte more is not.
  for (const size_t size : {journal::kMaxBytes, journal::kMaxBytes + 1}) {
    SCOPED_TRACE(size);
    const fs::path path = WriteFile("size.jrnl", JournalOfSize(size));
    journal::Header header;
    std::string error;
    EXPECT_EQ(journal::StartReplay(path.string(), &header, &error), size == journal::kMaxBytes) << error;
    journal::Stop();
    if (size > journal::kMaxBytes) {
      EXPECT_NE(error.find("larger than 64 MiB"), std::string::npos) << error;
    }
    fs::remove(path);
  }
}

// Positions up to the bound are what a window system may still report: the journal takes them;
// the next float beyond it is refused, on either side and for every kind of event.
TEST(Journal, PointerTouchAndMotionValuesUpToTheBoundAreTaken) {
  const float far = journal::kMaxPosition;
  const float beyond = std::nextafter(far, 2 * far);
  const std::string head = Header("1") + Updates(1);
  const std::string taken = head + Pointer('M', 1, 4, 0, far, -far) + Pointer('M', 1, 6, -1, -far, far) +
                            Pointer('P', 1, 7, 31, far, far) + Pointer('P', 1, 9, 0, -far, -far) +
                            Motion(1, far, -far, far);
  std::string error;
  EXPECT_TRUE(journal::CheckJournal(taken, nullptr, &error)) << error;
  const std::string refused[] = {
      head + Pointer('M', 1, 4, 0, beyond, 0), head + Pointer('M', 1, 6, -1, 0, -beyond),
      head + Pointer('P', 1, 7, 0, -beyond, 0), head + Pointer('P', 1, 8, 5, 0, beyond),
      head + Motion(1, 0, 0, -beyond),
  };
  for (const std::string& bytes : refused) {
    error.clear();
    EXPECT_FALSE(journal::CheckJournal(bytes, nullptr, &error));
    EXPECT_NE(error.find("impossible"), std::string::npos) << error;
  }
}

// Events that end exactly where the file ends are whole: only a missing byte cuts one.
TEST(Journal, AnEventEndingWithTheFileIsWhole) {
  const std::string good = Header("1") + Updates(1);
  std::string mouse = good + Event('M', 1);
  Var(mouse, 6);  // a move
  Var(mouse, 1);  // zigzag -1
  mouse += std::string("\0\0\x80\x3f\0\0\0\x40", 8);  // x 1.0, y 2.0: the last bytes
  std::string text = good + Event('L', 1);
  Var(text, 2);
  text += std::string("a\0b\0", 4);  // two UTF-16 code units
  for (const std::string& bytes : {mouse, text}) {
    std::string error;
    EXPECT_TRUE(journal::CheckJournal(bytes, nullptr, &error)) << error;
    EXPECT_FALSE(journal::CheckJournal(bytes.substr(0, bytes.size() - 1), nullptr, &error));
    EXPECT_NE(error.find("cut off at byte " + std::to_string(bytes.size() - 1)), std::string::npos) << error;
  }
}

TEST(Journal, SixtyFourMebibytesOfOneEventAreRefused) {
  const std::string head = Header(GameVersion()) + Updates(1);
  // An online reply as long as the whole limit: the file passes 64 MiB.
  std::string huge = head + Event('O', 1);
  Var(huge, 400);  // zigzag status 200
  Var(huge, journal::kMaxBytes / 2);
  huge.append(journal::kMaxBytes, 'x');
  // The same reply's length with only a little of it there, and one past the limit of one event.
  std::string claimed = head + Event('O', 1);
  Var(claimed, 400);
  Var(claimed, journal::kMaxBytes / 2);
  claimed += "OnlineScores";
  std::string overlong = head + Event('L', 1);
  Var(overlong, journal::kMaxTextBytes / 2 + 1);
  overlong.append(journal::kMaxTextBytes + 2, 'y');
  const std::pair<const char*, std::string> cases[] = {
      {"larger than 64 MiB", huge}, {"larger than 16 MiB", claimed}, {"larger than 16 MiB", overlong}};
  for (const auto& [says, bytes] : cases) {
    SCOPED_TRACE(says);
    const Outcome o = Replay(WriteFile("huge.jrnl", bytes));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
    EXPECT_LT(o.seconds, 10);
  }
  fs::remove(TempDir() / "huge.jrnl");
}

// A session recorded in a window: a game paused, Up moves the pause menu's highlight to "end
// the game", a tap on "options" opens them, Escape closes them, Return confirms on the pause
// menu that came back, Escape, F4. The tap moved the highlight to "options", so the confirm
// opens them again instead of ending the game; the replay follows the recording to its end and
// leaves a profile (saved as the options closed) that counts no game played.
TEST(Journal, AfterATapOnOptionsTheNextConfirmDoesNotEndTheGame) {
  const fs::path journal =
      fs::path(std::getenv("GORBULIN_SOURCE_DIR")) / "tests/game/corpus/game/session-pause-options-tap.jrnl";
  fs::remove(TempDir() / ".kestlestate");
  const Outcome o = Replay(journal);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("digest ", 0), 0u) << o.out;
  std::vector<std::string> fields;
  std::stringstream profile(ReadFile(TempDir() / ".kestlestate"));
  for (std::string field; std::getline(profile, field, '|');) fields.push_back(field);
  ASSERT_GT(fields.size(), 6u) << "no profile was saved";
  EXPECT_EQ(fields[0], "ZOLT_v2.0");
  EXPECT_EQ(fields[1 + 5], "0") << "settings entry 5, the games played";
  fs::remove(TempDir() / ".kestlestate");
}

// A real session's journal with its first device size changed: the game lays out another
// virtual screen than the recorded one, and the replay stops there.
TEST(Journal, AJournalOfAnotherVirtualScreenIsRefused) {
  const std::string recorded =
      ReadFile(fs::path(std::getenv("GORBULIN_SOURCE_DIR")) / "tests/game/corpus/game/session-short.jrnl");
  ASSERT_GT(recorded.size(), 64u);
  // Skip the header: magic, version, game version, flags, seed, URL.
  size_t at = 8 + 1;
  auto skipVar = [&] {
    while (static_cast<unsigned char>(recorded[at]) & 0x80) ++at;
    ++at;
  };
  auto skipText = [&] {
    const size_t n = static_cast<unsigned char>(recorded[at]);
    ASSERT_LT(n, 0x80u);
    at += 1 + n;
  };
  skipText();
  skipVar();
  skipVar();
  skipText();
  // The first event is the device size the game saw at its start.
  ASSERT_EQ(recorded[at], 'W');
  size_t end = at + 2;
  while (static_cast<unsigned char>(recorded[end]) & 0x80) ++end;
  ++end;
  while (static_cast<unsigned char>(recorded[end]) & 0x80) ++end;
  ++end;
  std::string moved = Header(GameVersion()) + Event('W', 0);
  Var(moved, 1000);
  Var(moved, 600);
  moved += recorded.substr(end);
  const Outcome o = Replay(WriteFile("screen.jrnl", moved));
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  EXPECT_NE(o.err.find("virtual screen"), std::string::npos) << o.err;
}

}  // namespace
