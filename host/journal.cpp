// journal.cpp: writing, checking and playing back the run journal.
#include "host/journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/runtime.h"
#include "host/zu_game.h"

namespace journal {

namespace {

// --- Events ---

struct JoyRead {
  // When false, the reading carries no axes or buttons; the encoder writes none and the decoder
  // leaves them zero.
  bool present = false;
  std::array<float, 6> axes{};  // joyx[0], joyx[1], joyy[0], joyy[1], joyz[0], joyz[1]
  // Bit b holds button b, for all 32 buttons of a unit.
  uint32_t buttons = 0;
  // The defaulted comparison covers presence, all six axes and the button bits; Joystick writes a
  // 'J' event only when the new reading differs from the last.
  bool operator==(const JoyRead&) const = default;
};

// One decoded record; only the fields its tag uses are read in, so a reused Event keeps the values
// of earlier events in the others.
struct Event {
  char tag = 0;
  // The count of updates begun when the event was written; a 'U' carries the number of the update
  // it begins.
  uint32_t update = 0;
  int kind = 0;
  int data = 0;
  std::array<float, 3> xyz{};
  JoyRead joy;
  int unit = 0;
  int width = 0, height = 0;
  int value = 0;               // 'T' difference, 'F' resumed, 'O' status
  std::array<int, 7> date{};
  std::u16string text16;       // 'L', 'O'
};

// Names tags for error messages; any unknown value, including the 0 that NextTag gives past the
// last event, reads as the end of the journal.
const char* TagName(char tag) {
  switch (tag) {
    case 'U': return "an update";
    case 'R': return "a render";
    case 'K': return "a key event";
    case 'N': return "a key released in a replaced window";
    case 'M': return "a mouse event";
    case 'P': return "a touch event";
    case 'A': return "a motion event";
    case 'F': return "a focus change";
    case 'J': return "a joystick reading";
    case 'W': return "a device size";
    case 'V': return "a virtual screen size";
    case 'T': return "a clock reading";
    case 'D': return "a date reading";
    case 'L': return "the state file";
    case 'O': return "an online reply";
    case 'E': return "the end of the run";
    default: return "the end of the journal";
  }
}

// --- Encoding ---

void PutVar(std::string& out, uint32_t v) {
  // Seven bits per byte, lowest first, with the high bit marking that more follow: 300 (0x12C)
  // becomes 0xAC 0x02.
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
void PutZ(std::string& out, int v) {
  const auto u = static_cast<uint32_t>(v);
  // Zigzag coding keeps small negatives short: 0 becomes 0, -1 becomes 1, 1 becomes 2, -2 becomes
  // 3.
  PutVar(out, (u << 1) ^ (v < 0 ? 0xffffffffu : 0u));
}
void PutF(std::string& out, float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  // The float's bits are written low byte first whatever the machine's byte order, to match
  // Cursor::F.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}
void PutText(std::string& out, std::string_view text) {
  PutVar(out, static_cast<uint32_t>(text.size()));
  out.append(text);
}

// UTF-16 code units, as many as fit in an event (a longer text is cut: no state file or reply
// comes near the limit).
void PutText16(std::string& out, const String& text) {
  // The count written is in code units, each stored low byte first, as ReadEvent reassembles them
  // for 'L' and 'O'.
  const size_t n = std::min(text.size(), kMaxTextBytes / 2);
  PutVar(out, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    out.push_back(static_cast<char>(text[i] & 0xff));
    out.push_back(static_cast<char>(text[i] >> 8));
  }
}

// --- Decoding: a cursor over the journal's bytes that refuses anything malformed ---

struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  std::string why;   // set when a read failed
  bool cut = false;  // ... because the bytes ended in the middle of what was being read

  // Only the first reason is kept, so a later failure does not hide the one that stopped the read.
  bool Fail(const char* what) {
    if (why.empty()) why = what;
    return false;
  }
  bool Cut() {
    // cut is set only when truncation is the first failure, so CheckJournal reports a cut journal
    // differently from a malformed one.
    if (why.empty()) cut = true;
    return Fail("it is cut off in the middle of an event");
  }
  // At most five bytes; the fifth may add only four bits, so a value past 32 bits is refused
  // instead of wrapping.
  bool Var(uint32_t& v) {
    v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (p >= end) return Cut();
      const uint8_t b = *p++;
      if (shift == 28 && (b & 0xf0) != 0) return Fail("a number is too large");
      v |= static_cast<uint32_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return Fail("a number is too large");
  }
  bool Z(int& v) {
    uint32_t u = 0;
    if (!Var(u)) return false;
    // Undoes the zigzag: 3 gives 1 XOR all ones, which is -2.
    v = static_cast<int>((u >> 1) ^ (0u - (u & 1)));
    return true;
  }
  // The value is unsigned, so only the upper bound needs a check.
  bool Bounded(int& v, uint32_t high) {
    uint32_t u = 0;
    if (!Var(u)) return false;
    if (u > high) return Fail("a value is out of range");
    v = static_cast<int>(u);
    return true;
  }
  // Any bit pattern is accepted here, NaN and infinities included; callers that need finite values
  // check them.
  bool F(float& f) {
    if (end - p < 4) return Cut();
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(p[i]) << (8 * i);
    p += 4;
    std::memcpy(&f, &bits, 4);
    return true;
  }
  bool Length(size_t& n, size_t unit) {
    uint32_t u = 0;
    if (!Var(u)) return false;
    // The size limit is checked before the bytes left, so a huge length is reported as too large
    // rather than as a cut journal; u times 2 cannot overflow a 64-bit size_t.
    if (static_cast<size_t>(u) * unit > kMaxTextBytes) return Fail("one event is larger than 16 MiB");
    if (static_cast<size_t>(end - p) < static_cast<size_t>(u) * unit) return Cut();
    n = u;
    return true;
  }
  bool Text(std::string& s) {
    size_t n = 0;
    if (!Length(n, 1)) return false;
    s.assign(reinterpret_cast<const char*>(p), n);
    p += n;
    return true;
  }
};

// Header layout: eight magic bytes, version, game version text, flags (bit 0 fullscreen, bit 1
// seed given), seed, score URL text.
bool ReadHeader(Cursor& c, Header* header) {
  if (c.end - c.p < 8) return c.Fail(c.end == c.p ? "it is empty" : "it is not a Gorbulin journal");
  if (std::memcmp(c.p, kMagic, 8) != 0) return c.Fail("it is not a Gorbulin journal");
  c.p += 8;
  uint32_t version = 0;
  if (!c.Var(version)) return false;
  if (version != kVersion) {
    // Set directly rather than through Fail, replacing any earlier reason; cut stays false.
    c.why = "it has journal version " + std::to_string(version) + ", this game reads version " +
            std::to_string(kVersion);
    return false;
  }
  // Filled in a local and copied out only on success, so the caller's header is untouched by a
  // failed read.
  Header h;
  int flags = 0;
  if (!c.Text(h.gameVersion) || !c.Bounded(flags, 3) || !c.Bounded(h.seed, 0x7fffffff) ||
      !c.Text(h.scoreUrl)) {
    return false;
  }
  h.fullscreen = (flags & 1) != 0;
  h.seedGiven = (flags & 2) != 0;
  if (header) *header = h;
  return true;
}

// Each event is a tag byte, the update number, then a payload that depends on the tag.
bool ReadEvent(Cursor& c, Event& e) {
  if (c.p >= c.end) return c.Fail("no more events");
  e.tag = static_cast<char>(*c.p++);
  if (!c.Var(e.update)) return false;
  switch (e.tag) {
    case 'U': case 'R': case 'E':
      return true;
    // Values are held to what the host's devices can produce (key codes below 512, Unicode
    // characters, mouse buttons 0..2 or -1 for a move, touches 0..31), so that nothing a
    // journal holds reaches the input device as a value no device gives.
    case 'K': case 'N':
      // Kinds 1 to 3 are accepted; kind 3 carries a Unicode code point up to 0x10ffff, the others
      // a key code below 512.
      if (!c.Bounded(e.kind, 3) || !c.Z(e.data)) return false;
      if (e.kind < 1) return c.Fail("an event has an unknown kind");
      if (e.data < 0 || e.data > (e.kind == 3 ? 0x10ffff : 511)) return c.Fail("a key event has an impossible key");
      return true;
    case 'M': case 'P': case 'A': {
      // Accepted kinds: 'M' 4 to 6, 'P' 7 to 9, 'A' only 10.
      const int first = e.tag == 'M' ? 4 : e.tag == 'P' ? 7 : 10;
      const int last = e.tag == 'A' ? 10 : first + 2;
      if (!c.Bounded(e.kind, 255) || !c.Z(e.data)) return false;
      if (e.kind < first || e.kind > last) return c.Fail("an event has an unknown kind");
      if ((e.tag == 'M' && (e.data < -1 || e.data > 2)) || (e.tag == 'P' && (e.data < -1 || e.data > 31))) {
        return c.Fail("a pointer event has an impossible button or touch");
      }
      const int floats = e.tag == 'A' ? 3 : 2;
      for (int i = 0; i < floats; ++i) {
        if (!c.F(e.xyz[i])) return false;
        // Each coordinate must be finite and within kMaxPosition in magnitude.
        if (!std::isfinite(e.xyz[i]) || std::fabs(e.xyz[i]) > kMaxPosition) {
          return c.Fail(e.tag == 'A' ? "a motion event has an impossible value" : "a pointer event has an impossible position");
        }
      }
      return true;
    }
    case 'F':
      return c.Bounded(e.value, 1);
    case 'J': {
      int present = 0;
      if (!c.Bounded(e.unit, 3) || !c.Bounded(present, 1)) return false;
      // Reset because the Event is reused: an absent reading must not carry the axes of an earlier
      // one.
      e.joy = JoyRead{};
      e.joy.present = present == 1;
      if (!e.joy.present) return true;
      for (float& a : e.joy.axes) {
        if (!c.F(a)) return false;
      }
      return c.Var(e.joy.buttons);
    }
    case 'W':
      // A size of 0 is accepted here; only 'V' needs both sides positive.
      return c.Bounded(e.width, 65535) && c.Bounded(e.height, 65535);
    case 'V':
      return c.Bounded(e.width, 65535) && c.Bounded(e.height, 65535) &&
             ((e.width > 0 && e.height > 0) || c.Fail("a virtual screen has no size"));
    case 'T':
      // The difference from the previous clock reading, not the reading itself.
      return c.Z(e.value);
    case 'D':
      for (int& d : e.date) {
        if (!c.Z(d)) return false;
      }
      return true;
    case 'L': case 'O': {
      if (e.tag == 'O' && !c.Z(e.value)) return false;
      size_t n = 0;
      if (!c.Length(n, 2)) return false;
      e.text16.resize(n);
      // Length already made sure 2n bytes remain, so these reads stay in bounds.
      for (size_t i = 0; i < n; ++i) e.text16[i] = static_cast<char16_t>(c.p[2 * i] | (c.p[2 * i + 1] << 8));
      c.p += 2 * n;
      return true;
    }
    default:
      return c.Fail("it holds an unknown kind of event");
  }
}

// --- State ---

Mode mode = Mode::Off;

// State used both while recording and while replaying; Stop resets it.
struct Shared {
  int update = 0;            // updates begun so far
  bool inStep = false;       // an update or render is running
  std::array<JoyRead, 4> joy{};
  // -1 means no size yet, so the first size reported always differs and is written.
  int width = -1, height = -1;    // device size last written or read
  int vwidth = -1, vheight = -1;  // virtual screen last written or checked
  int clock = 0;
};

struct Writer {
  std::FILE* file = nullptr;
  std::string path;
  // Bytes in the file so far, header included, checked against kMaxBytes before each event.
  size_t written = 0;
  std::string event;  // the event being built
} writer;

struct Reader {
  // The whole journal in memory; pos is the offset of the next unread event.
  std::string bytes;
  size_t pos = 0;
  // Lenient replay takes malformed input: a bad event ends the journal, and missing answers get
  // defaults instead of a mismatch.
  bool lenient = false;
  // True only while Inject delivers an event, so DeviceEventsAllowed lets it through while live
  // device events are refused during a replay.
  bool injecting = false;
  bool quitting = false;
} reader;

Shared shared;

// --- Recording ---

void Begin(char tag, uint32_t update) {
  // Discards any event built but not committed.
  writer.event.clear();
  writer.event.push_back(tag);
  PutVar(writer.event, update);
}

// Stamped with the count of updates begun so far.
void Begin(char tag) { Begin(tag, static_cast<uint32_t>(shared.update)); }

void Commit() {
  // Once the limit or a write error has closed the file, every later commit does nothing and
  // Writing() turns false.
  if (!writer.file) return;
  // The check comes before the write, so the file never passes kMaxBytes and no event is split;
  // the one that would cross is dropped.
  if (writer.written + writer.event.size() > kMaxBytes) {
    std::fclose(writer.file);
    writer.file = nullptr;
    std::fprintf(stderr, "gorbulin: the journal %s reached 64 MiB; recording stopped at update %d\n",
                 writer.path.c_str(), shared.update);
    std::fflush(stderr);
    return;
  }
  if (std::fwrite(writer.event.data(), 1, writer.event.size(), writer.file) != writer.event.size()) {
    std::fprintf(stderr, "gorbulin: could not write the journal %s: %s; recording stopped\n",
                 writer.path.c_str(), std::strerror(errno));
    std::fflush(stderr);
    std::fclose(writer.file);
    writer.file = nullptr;
    return;
  }
  writer.written += writer.event.size();
}

bool Writing() { return mode == Mode::Recording && writer.file; }

// --- Replay ---

// Decodes the event at the reader's position without moving on; false at the end (or, in a
// lenient replay, at a malformed event, which ends the journal there).
bool PeekEvent(Event& e, size_t* next) {
  const auto* base = reinterpret_cast<const uint8_t*>(reader.bytes.data());
  // A strict failure leaves reader.pos where it was, so NextTag and Mismatch can look at the same
  // spot again.
  Cursor c{base + reader.pos, base + reader.bytes.size(), {}};
  if (!ReadEvent(c, e)) {
    // Moving to the end makes every later peek fail, so Play stops with JournalEnded.
    if (reader.lenient) reader.pos = reader.bytes.size();
    return false;
  }
  *next = static_cast<size_t>(c.p - base);
  return true;
}

// Takes the next event when it has the tag.
bool Take(char tag, Event& e) {
  size_t next = 0;
  // On a wrong tag the position stays, and e still holds the peeked event for the caller.
  if (!PeekEvent(e, &next) || e.tag != tag) return false;
  reader.pos = next;
  return true;
}

char NextTag() {
  Event e;
  size_t next = 0;
  return PeekEvent(e, &next) ? e.tag : 0;
}

[[noreturn]] void Mismatch(char wanted) {
  // No readable event left means the journal was cut short rather than recorded by a different
  // game, and the message says so.
  if (NextTag() == 0) {
    // Not another game: a journal cut between two events of an update (a copy stopped short).
    Fail(std::string(shared.update == 0 ? "the journal ends before the first update"
                                         : "the journal ends in the middle of update " + std::to_string(shared.update)) +
         " (it was cut short there), where the game asks for " + TagName(wanted));
  }
  Fail(std::string("the journal does not match this game at update ") + std::to_string(shared.update) +
       ": the game asks for " + TagName(wanted) + ", the journal has " + TagName(NextTag()));
}

void Inject(ZuGame& host, const Event& e) {
  reader.injecting = true;
  // Cleared after the call, so only events delivered from the journal pass DeviceEventsAllowed.
  switch (e.tag) {
    case 'K': case 'N': host.KeyEvent(e.kind, e.data); break;
    case 'M': host.MouseEvent(e.kind, e.data, e.xyz[0], e.xyz[1]); break;
    case 'P': host.TouchEvent(e.kind, e.data, e.xyz[0], e.xyz[1]); break;
    case 'A': host.MotionEvent(e.kind, e.data, e.xyz[0], e.xyz[1], e.xyz[2]); break;
    case 'F':
      // A recorded 1 resumes the game, 0 suspends it.
      if (e.value == 1) {
        host.ResumeGame();
      } else {
        host.SuspendGame();
      }
      break;
    default: break;
  }
  reader.injecting = false;
}

void ResetShared() { shared = Shared{}; }

}  // namespace

Mode CurrentMode() { return mode; }

// Journaling is off for the scope's lifetime and the saved mode comes back at its end.
QuietScope::QuietScope() : saved_(mode) { mode = Mode::Off; }
QuietScope::~QuietScope() { mode = saved_; }
int UpdateNumber() { return shared.update; }

void Fail(const std::string& message) {
  // The process then exits through zuExit with status 2.
  std::fprintf(stderr, "gorbulin: replay stopped: %s\n", message.c_str());
  zuExit(2);
}

// --- Starting and stopping ---

bool StartRecording(const std::string& path, const Header& header, std::string* error) {
  // Closes any earlier recording or replay and resets the shared state first.
  Stop();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write the journal " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string head(kMagic, 8);
  PutVar(head, kVersion);
  PutText(head, header.gameVersion);
  PutVar(head, (header.fullscreen ? 1u : 0u) | (header.seedGiven ? 2u : 0u));
  // A negative seed is written as 0, since the reader accepts seeds 0 to 0x7fffffff only.
  PutVar(head, static_cast<uint32_t>(header.seed < 0 ? 0 : header.seed));
  PutText(head, header.scoreUrl);
  // The header is flushed at once, so even a run that records nothing more leaves a journal that
  // reads.
  if (std::fwrite(head.data(), 1, head.size(), f) != head.size() || std::fflush(f) != 0) {
    if (error) *error = "cannot write the journal " + path + ": " + std::strerror(errno);
    std::fclose(f);
    return false;
  }
  writer.file = f;
  writer.path = path;
  // Counting the header here makes the limit cover the whole file.
  writer.written = head.size();
  mode = Mode::Recording;
  return true;
}

// Validates the whole journal before a replay: the header, that each event decodes, that update
// numbers run in order, and that nothing follows 'E'.
bool CheckJournal(const std::string& bytes, Header* header, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.size() > kMaxBytes) return fail("it is larger than 64 MiB");
  const auto* base = reinterpret_cast<const uint8_t*>(bytes.data());
  Cursor c{base, base + bytes.size(), {}};
  // A journal cut short says where it ends and what it ends in, so that the byte numbers are
  // not taken for its length.
  const std::string size = std::to_string(bytes.size());
  if (!ReadHeader(c, header)) {
    return fail(c.cut ? "it is cut off at byte " + size + ", in the middle of its header" : c.why);
  }
  uint32_t updates = 0;
  bool ended = false;
  Event e;
  while (c.p < c.end) {
    const size_t at = static_cast<size_t>(c.p - base);
    if (ended) return fail("it goes on after the end of the run (byte " + std::to_string(at) + ")");
    if (!ReadEvent(c, e)) {
      if (c.cut) {
        // When the cut event's tag names no event, or names 'E', the message says only "an event".
        const std::string what = std::string(TagName(e.tag)).starts_with("the end") ? "an event" : TagName(e.tag);
        return fail("it is cut off at byte " + size + ", in the middle of " + what + " that begins at byte " +
                    std::to_string(at));
      }
      return fail(c.why + " (byte " + std::to_string(at) + ")");
    }
    // A 'U' must carry one more than the updates seen, every other event the current count: after
    // two 'U' events the next 'U' must say 3 and a key event 2.
    const uint32_t expected = e.tag == 'U' ? updates + 1 : updates;
    if (e.update != expected) {
      return fail(std::string(TagName(e.tag)) + " for update " + std::to_string(e.update) +
                  (e.update < expected ? " comes after update " : " comes before update ") +
                  std::to_string(e.update < expected ? updates : e.update) + " (byte " +
                  std::to_string(at) + ")");
    }
    if (e.tag == 'U') ++updates;
    if (e.tag == 'E') ended = true;
  }
  return true;
}

bool StartReplay(const std::string& path, Header* header, std::string* error) {
  Stop();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // Read one byte past the limit, so that an oversized file is known without reading it all.
  std::string bytes;
  char block[65536];
  size_t n = 0;
  while (bytes.size() <= kMaxBytes && (n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string why;
  if (!CheckJournal(bytes, header, &why)) {
    if (error) *error = "the journal " + path + " cannot be replayed: " + why;
    return false;
  }
  const auto* base = reinterpret_cast<const uint8_t*>(bytes.data());
  Cursor c{base, base + bytes.size(), {}};
  // The header already passed the check; this only finds where the events start.
  ReadHeader(c, nullptr);
  reader.pos = static_cast<size_t>(c.p - base);
  reader.bytes = std::move(bytes);
  reader.lenient = false;
  mode = Mode::Replaying;
  return true;
}

bool StartLenientReplay(const uint8_t* data, size_t size, Header* header) {
  Stop();
  // A fuzzed journal is taken unchecked; without a valid header the events are read from the first
  // byte.
  reader.bytes.assign(reinterpret_cast<const char*>(data), size);
  const auto* base = reinterpret_cast<const uint8_t*>(reader.bytes.data());
  Cursor c{base, base + reader.bytes.size(), {}};
  const bool hasHeader = ReadHeader(c, header);
  reader.pos = hasHeader ? static_cast<size_t>(c.p - base) : 0;
  reader.lenient = true;
  // A fuzzed journal starts without a device size: the game gets the usual window.
  shared.width = 800;
  shared.height = 600;
  mode = Mode::Replaying;
  // Replay mode is on whether or not a header was found; the result only reports it.
  return hasHeader;
}

void Stop() {
  if (writer.file) std::fclose(writer.file);
  writer = Writer{};
  reader = Reader{};
  ResetShared();
  mode = Mode::Off;
}

// --- Reports from the host and the framework ---

bool DeviceEventsAllowed() { return mode != Mode::Replaying || reader.injecting; }

void Update() {
  // During a replay Play counts the updates as it meets each 'U', so nothing is counted here.
  if (mode == Mode::Replaying) {
    shared.inStep = true;
    return;
  }
  ++shared.update;
  shared.inStep = true;
  if (!Writing()) return;
  // Flushing before each 'U' means a crash loses at most the events of the update in progress.
  std::fflush(writer.file);  // everything up to this update is on disk
  Begin('U');
  Commit();
}

void Render() {
  shared.inStep = true;
  if (!Writing()) return;
  Begin('R');
  Commit();
}

// Keys reported between StepEnd and the next update or render are recorded as 'K', those inside a
// step as 'N'.
void StepEnd() { shared.inStep = false; }

void Key(int kind, int data) {
  if (!Writing()) return;
  // 'N' events are taken back only by WindowChanged; a strict Play refuses one met anywhere else.
  Begin(shared.inStep ? 'N' : 'K');
  PutVar(writer.event, static_cast<uint32_t>(kind));
  PutZ(writer.event, data);
  Commit();
}

namespace {
void Pointer(char tag, int kind, int data, const float* xyz, int count) {
  if (!Writing()) return;
  Begin(tag);
  PutVar(writer.event, static_cast<uint32_t>(kind));
  PutZ(writer.event, data);
  for (int i = 0; i < count; ++i) PutF(writer.event, xyz[i]);
  Commit();
}
}  // namespace

void Mouse(int kind, int data, float x, float y) {
  const float xy[2] = {x, y};
  Pointer('M', kind, data, xy, 2);
}
void Touch(int kind, int data, float x, float y) {
  const float xy[2] = {x, y};
  Pointer('P', kind, data, xy, 2);
}
void Motion(int kind, int data, float x, float y, float z) {
  const float xyz[3] = {x, y, z};
  Pointer('A', kind, data, xyz, 3);
}

void Focus(bool resumed) {
  if (!Writing()) return;
  Begin('F');
  PutVar(writer.event, resumed ? 1 : 0);
  Commit();
}

bool Joystick(int unit, float* joyx, float* joyy, float* joyz, bool* buttons,
              const std::function<bool()>& live) {
  if (unit < 0 || unit >= 4) return false;
  // live is called only when not replaying; with the journal off its answer passes straight
  // through.
  if (mode == Mode::Off) return live();
  JoyRead& last = shared.joy[unit];
  if (mode == Mode::Replaying) {
    // The recording polled the units in order and wrote only those that changed, so a reading
    // of another unit next in the journal means this one is unchanged.
    Event e;
    size_t next = 0;
    // Only an event for this unit is consumed; otherwise the last reading stands.
    if (PeekEvent(e, &next) && e.tag == 'J' && e.unit == unit) {
      reader.pos = next;
      last = e.joy;
    }
    // An absent unit leaves the output arrays untouched.
    if (!last.present) return false;
    for (int i = 0; i < 2; ++i) {
      joyx[i] = last.axes[i];
      joyy[i] = last.axes[2 + i];
      joyz[i] = last.axes[4 + i];
    }
    for (int b = 0; b < 32; ++b) buttons[b] = (last.buttons >> b) & 1;
    return true;
  }
  const bool present = live();
  JoyRead now;
  now.present = present;
  if (present) {
    for (int i = 0; i < 2; ++i) {
      now.axes[i] = joyx[i];
      now.axes[2 + i] = joyy[i];
      now.axes[4 + i] = joyz[i];
    }
    for (int b = 0; b < 32; ++b) now.buttons |= buttons[b] ? (1u << b) : 0u;
  }
  // An unchanged reading writes nothing, which the replay reads as "same as last".
  if (Writing() && !(now == last)) {
    Begin('J');
    PutVar(writer.event, static_cast<uint32_t>(unit));
    PutVar(writer.event, present ? 1 : 0);
    if (present) {
      for (float a : now.axes) PutF(writer.event, a);
      PutVar(writer.event, now.buttons);
    }
    Commit();
  }
  last = now;
  return present;
}

void DeviceSize(int& width, int& height) {
  if (mode == Mode::Off) return;
  if (mode == Mode::Replaying) {
    Event e;
    if (Take('W', e)) {
      shared.width = e.width;
      shared.height = e.height;
    } else if (shared.width < 0 && !reader.lenient) {
      Mismatch('W');
    }
    width = shared.width;
    height = shared.height;
    return;
  }
  if (width == shared.width && height == shared.height) return;
  shared.width = width;
  shared.height = height;
  if (!Writing()) return;
  Begin('W');
  // Negatives are written as 0, as the decoder reads sizes unsigned.
  PutVar(writer.event, static_cast<uint32_t>(width < 0 ? 0 : width));
  PutVar(writer.event, static_cast<uint32_t>(height < 0 ? 0 : height));
  Commit();
}

void VirtualScreen(int width, int height) {
  if (mode == Mode::Off) return;
  // An unchanged size is neither written nor checked, and recording skipped it the same way, so no
  // 'V' waits in the journal for it.
  if (width == shared.vwidth && height == shared.vheight) return;
  shared.vwidth = width;
  shared.vheight = height;
  if (mode == Mode::Replaying) {
    Event e;
    size_t next = 0;
    const bool have = PeekEvent(e, &next) && e.tag == 'V';
    if (have) reader.pos = next;
    // A lenient replay consumes a 'V' if there is one but checks nothing.
    if (reader.lenient) return;
    if (!have) Mismatch('V');
    if (e.width != width || e.height != height) {
      Fail("the journal was recorded on a " + std::to_string(e.width) + " x " + std::to_string(e.height) +
           " virtual screen, but this game makes it " + std::to_string(width) + " x " +
           std::to_string(height));
    }
    return;
  }
  if (!Writing()) return;
  Begin('V');
  PutVar(writer.event, static_cast<uint32_t>(width));
  PutVar(writer.event, static_cast<uint32_t>(height));
  Commit();
}

int Clock(int live) {
  if (mode == Mode::Off) return live;
  if (mode == Mode::Replaying) {
    Event e;
    if (Take('T', e)) {
      // Differences are summed in unsigned arithmetic, which wraps instead of overflowing:
      // recorded 1000 then 16 give back 1000 then 1016.
      shared.clock = static_cast<int>(static_cast<uint32_t>(shared.clock) + static_cast<uint32_t>(e.value));
    } else if (reader.lenient) {
      // Without a recorded reading the clock follows the update count: update 60 gives 1000 ms.
      shared.clock = static_cast<int>(shared.update * 50LL / 3);  // 60 updates a second
    } else {
      Mismatch('T');
    }
    return shared.clock;
  }
  if (Writing()) {
    Begin('T');
    // Only the change since the last reading is stored, as a signed difference that keeps small
    // steps short.
    PutZ(writer.event, static_cast<int>(static_cast<uint32_t>(live) - static_cast<uint32_t>(shared.clock)));
    Commit();
  }
  shared.clock = live;
  return live;
}

void Date(std::vector<int>& date) {
  if (mode == Mode::Replaying) {
    Event e;
    // Used only when a lenient replay finds no 'D' event.
    std::array<int, 7> value{2026, 1, 1, 12, 0, 0, 0};
    if (Take('D', e)) {
      value = e.date;
    } else if (!reader.lenient) {
      Mismatch('D');
    }
    // Copies at most seven values; entries beyond them keep what the caller put there.
    for (size_t i = 0; i < date.size() && i < value.size(); ++i) date[i] = value[i];
    return;
  }
  if (!Writing()) return;
  Begin('D');
  // Always seven values; those the caller did not give are written as 0.
  for (size_t i = 0; i < 7; ++i) PutZ(writer.event, i < date.size() ? date[i] : 0);
  Commit();
}

String StateLoaded(const String& live) {
  if (mode == Mode::Replaying) {
    Event e;
    // The recorded text replaces the live one; a lenient replay without an 'L' gives an empty
    // text.
    if (Take('L', e)) return String(e.text16.begin(), e.text16.end());
    if (!reader.lenient) Mismatch('L');
    return String();
  }
  if (Writing()) {
    Begin('L');
    PutText16(writer.event, live);
    Commit();
  }
  return live;
}

void OnlineReply(int status, const String& body) {
  if (!Writing()) return;
  Begin('O');
  PutZ(writer.event, status);
  PutText16(writer.event, body);
  Commit();
}

bool NextOnlineReply(int* status, String* body) {
  if (mode != Mode::Replaying) return false;
  Event e;
  // A reply is taken only when it is the very next event; anything else leaves the journal as it
  // is.
  if (!Take('O', e)) return false;
  if (status) *status = e.value;
  if (body) body->assign(e.text16.begin(), e.text16.end());
  return true;
}

void WindowChanged() {
  // Delivers the 'N' key events recorded while a step was running, at the point where the window
  // change happens again.
  if (mode != Mode::Replaying || !ZuGame::_game) return;
  Event e;
  while (Take('N', e)) Inject(*ZuGame::_game, e);
}

void Flush() {
  if (Writing()) std::fflush(writer.file);
}

void End() {
  if (mode == Mode::Recording) {
    if (writer.file) {
      Begin('E');
      Commit();
      // Commit may itself have closed the file when the limit was reached, hence the second check.
      if (writer.file) std::fclose(writer.file);
      writer.file = nullptr;
    }
    return;
  }
  if (mode != Mode::Replaying || reader.lenient) return;
  Event e;
  // A strict replay must find 'E' exactly where the game ends its run.
  if (!Take('E', e)) {
    Fail("the game ended its run at update " + std::to_string(shared.update) +
         ", but the recording went on with " + TagName(NextTag()));
  }
}

void FirstDeviceSize(int* width, int* height) {
  *width = *height = 0;
  if (mode != Mode::Replaying) return;
  const auto* base = reinterpret_cast<const uint8_t*>(reader.bytes.data());
  // Reads ahead from the current position without moving it; stays 0 x 0 when no 'W' comes before
  // the end or a malformed event.
  Cursor c{base + reader.pos, base + reader.bytes.size(), {}};
  Event e;
  while (ReadEvent(c, e)) {
    if (e.tag == 'W') {
      *width = e.width;
      *height = e.height;
      return;
    }
  }
}

bool ReplayedDeviceSize(int* width, int* height) {
  if (mode != Mode::Replaying || shared.width < 0 || shared.height < 0) return false;
  *width = shared.width;
  *height = shared.height;
  return true;
}

// --- Playing back ---

PlayResult Play(ZuGame& host, const PlayHooks& hooks) {
  // Each 'U' runs one update and each 'R' one render; input events between them are delivered as
  // recorded, and the clock, size, date, state and joystick events are taken by the game's own
  // calls during a step.
  Event e;
  size_t next = 0;
  while (PeekEvent(e, &next)) {
    // Checked before each event is consumed, so a stop leaves that event unread.
    if (hooks.stopRequested && hooks.stopRequested()) return PlayResult::Stopped;
    reader.pos = next;
    switch (e.tag) {
      case 'U':
        // By this point the 'U' is already consumed, so the limit stops before running it but
        // after reading it.
        if (hooks.maxUpdates > 0 && shared.update >= hooks.maxUpdates) return PlayResult::UpdateLimit;
        // The hook receives the number of the update about to run.
        if (hooks.beforeUpdate) hooks.beforeUpdate(shared.update + 1);
        ++shared.update;
        host.UpdateGame();
        shared.inStep = false;
        if (hooks.afterUpdate) hooks.afterUpdate();
        break;
      case 'R':
        host.RenderGame();
        shared.inStep = false;
        if (hooks.afterRender) hooks.afterRender();
        break;
      case 'K': case 'M': case 'P': case 'A': case 'F':
        Inject(host, e);
        break;
      case 'N':
        // A strict replay stops here; a lenient one delivers the key anyway.
        if (!reader.lenient) Fail("the journal does not match this game at update " + std::to_string(shared.update) + ": " + TagName('N') + " outside a window change");
        Inject(host, e);
        break;
      case 'E':
        if (reader.lenient) return PlayResult::JournalEnded;
        // Reaching 'E' here means the game kept asking for steps after the recorded run ended.
        Fail("the recording ended its run at update " + std::to_string(shared.update) +
             ", but the replayed game went on");
      default:
        // Something the game itself asks for, at a point where this game asks nothing.
        if (!reader.lenient) {
          // Events that belong inside a step and are left over between steps mean this game asks
          // for less than the recording did.
          Fail("the journal does not match this game at update " + std::to_string(shared.update) +
               ": it has " + TagName(e.tag) + " where the game asks for nothing");
        }
        break;
    }
  }
  // Reached when the bytes run out, or, in a lenient replay, at the first malformed event.
  return PlayResult::JournalEnded;
}

}  // namespace journal
