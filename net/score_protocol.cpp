// score_protocol.cpp: the score exchange's wire formats (key table, scrambling, placeholders,
// payload, request query and reply).
#include "net/score_protocol.h"

#include <algorithm>
#include <climits>

namespace scoreprotocol {

namespace {

constexpr int kFirstCode = 32;   // space, value 0 of the alphabet
constexpr int kLastCode = 123;   // "{", value 91
constexpr int kFieldDigits = 4;  // game, version and mode in a payload
constexpr std::size_t kAtoiChars = 63;

// The characters that would upset a URL, each with the letter of its placeholder "*!X!*".
struct Placeholder {
  char character;
  char letter;
};
constexpr Placeholder kPlaceholders[] = {
    {'&', 'A'}, {'\\', 'B'}, {'\'', 'C'}, {'`', 'D'}, {'"', 'E'}, {'/', 'F'}, {'>', 'G'},
    {'#', 'H'}, {'^', 'I'},  {'{', 'J'},  {'}', 'K'}, {'<', 'L'}, {'|', 'M'}, {'%', 'P'},
    {'?', 'Q'}, {'+', 'R'},  {'$', 'S'},  {',', 'T'}, {' ', 'U'},
};
constexpr std::size_t kPlaceholderLength = 5;  // "*!X!*"

// C++ `%` keeps the sign of the dividend, so a negative remainder is shifted up: Mod(-3, 92) gives
// -3 + 92 = 89, always in 0..modulus-1.
int Mod(long long value, int modulus) {
  const long long r = value % modulus;
  return static_cast<int>(r < 0 ? r + modulus : r);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The fields of text split at "{", as views into it.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(kSeparator, start);
    if (end == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// A strict decimal integer: an optional "-" and 1..10 digits within the int range.
std::optional<int> StrictInt(std::string_view field) {
  std::size_t i = 0;
  const bool negative = !field.empty() && field[0] == '-';
  if (negative) i = 1;
  // Rejects "" and a lone "-", and more than ten digits before accumulating, so `value` stays
  // below 10^10 and cannot overflow a long long.
  if (field.size() == i || field.size() - i > 10) return std::nullopt;
  long long value = 0;
  for (; i < field.size(); ++i) {
    if (!IsDigit(field[i])) return std::nullopt;
    value = value * 10 + (field[i] - '0');
  }
  if (negative) value = -value;
  // Ten digits can still leave the int range: "2147483648" is refused here, while "-2147483648"
  // passes.
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// Exactly four digits, as FourDigits writes a non-negative number.
std::optional<int> FourDigitField(std::string_view field) {
  // No sign and no shorter form: "0527" gives 527, but "527" and "-001" give nullopt.
  if (field.size() != kFieldDigits) return std::nullopt;
  int value = 0;
  for (char c : field) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Covers the C0 range, DEL and the C1 range 0x80..0x9F byte by byte, so a UTF-8 continuation byte
// in 0x80..0x9F is also replaced by a space.
bool IsControl(unsigned char c) { return c < 32 || c == 127 || (c >= 0x80 && c < 0xA0); }

// A name as shown or sent back: at most 13 characters, control characters and (when building
// a reply) the separator as spaces.
std::string CleanName(std::string_view name, bool replaceSeparator) {
  // The cut is by bytes, not by characters, so a multibyte character can be split at the 13th
  // byte.
  std::string out(name.substr(0, kNameLength));
  for (char& c : out) {
    if (IsControl(static_cast<unsigned char>(c)) || (replaceSeparator && c == kSeparator)) c = ' ';
  }
  return out;
}

}  // namespace

// --- Key table and scrambling ---

bool Rescramble(KeyTable& table, std::string_view keyword, int game) {
  // Returns before touching the table, so MakeKeyTable's zero-initialised table stays all zeros on
  // failure.
  if (keyword.empty() || game <= 0) return false;
  for (int i = 0; i < kKeyLength; ++i) {
    // The keyword is cycled over the 64 entries; with keyword "ab" and game 1, entry 0 = (0 + 97 +
    // 1) mod 92 = 6 and entry 1 = (1 + 98 + 1) mod 92 = 8.
    const unsigned char code = static_cast<unsigned char>(keyword[i % keyword.size()]);
    table[i] = Mod(static_cast<long long>(i) + code + game, kAlphabet);
  }
  return true;
}

KeyTable MakeKeyTable(std::string_view keyword, int game) {
  KeyTable table{};
  Rescramble(table, keyword, game);
  return table;
}

std::string Scramble(const KeyTable& table, std::string_view text) {
  std::string out(text.size(), ' ');
  int key = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    // Bytes outside space..'{' all become value 0, so Unscramble returns a space for them rather
    // than the original byte.
    const int v = (c >= kFirstCode && c <= kLastCode) ? c - kFirstCode : 0;
    // The key is a running sum of the table entries, updated before use, so the first character
    // already shifts by table[0]: with table[0] = 6, 'A' (value 33) becomes (33 + 6) + 32 = 71,
    // 'G'.
    key = (key + table[i % kKeyLength]) % kAlphabet;
    out[i] = static_cast<char>((v + key) % kAlphabet + kFirstCode);
  }
  return out;
}

std::string Unscramble(const KeyTable& table, std::string_view scrambled) {
  std::string out(scrambled.size(), ' ');
  int key = 0;
  for (std::size_t i = 0; i < scrambled.size(); ++i) {
    const int c = static_cast<unsigned char>(scrambled[i]);
    // The key sequence is built exactly as in Scramble, so each output position undoes the shift
    // applied at the same position.
    key = (key + table[i % kKeyLength]) % kAlphabet;
    // The difference can be negative or, for bytes outside the alphabet, far out of range; Mod
    // folds it into 0..91: 'G' gives 71 - 32 - 6 = 33, 'A' again.
    out[i] = static_cast<char>(Mod(c - kFirstCode - key, kAlphabet) + kFirstCode);
  }
  return out;
}

// --- URL placeholders ---

std::string EncodePlaceholders(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A letter of 0 means the byte has no placeholder; every one of the table's entries is
    // compared for each byte.
    char letter = 0;
    for (const Placeholder& p : kPlaceholders) {
      if (p.character == c) letter = p.letter;
    }
    if (letter == 0) {
      out += c;
    } else {
      out += "*!";
      out += letter;
      out += "!*";
    }
  }
  return out;
}

namespace {

// The character a placeholder starting at `i` stands for, 0 when none starts there.
char PlaceholderAt(std::string_view text, std::size_t i) {
  // Callers pass i < size, so the subtraction cannot wrap, and the length test comes first so that
  // i + 4 is in range.
  if (text.size() - i < kPlaceholderLength || text[i] != '*' || text[i + 1] != '!' || text[i + 3] != '!' ||
      text[i + 4] != '*') {
    return 0;
  }
  for (const Placeholder& p : kPlaceholders) {
    // An unknown middle letter, such as N or O, is no placeholder, and the five characters are
    // copied as they stand.
    if (p.letter == text[i + 2]) return p.character;
  }
  return 0;
}

// Reads placeholders from left to right, except the one starting at `literalAt`, whose "*" is
// taken as it stands. `starts` (if given) collects where the placeholders read begin.
std::string Decode(std::string_view text, std::size_t literalAt, std::vector<std::size_t>* starts) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // At `literalAt` only the "*" is copied and scanning goes on at the next byte: "*!L!*!G!*"
    // read with literalAt 0 gives "*", "!L!", then ">" from "*!G!*", i.e. "*!L!>".
    const char character = i == literalAt ? 0 : PlaceholderAt(text, i);
    if (character != 0) {
      if (starts) starts->push_back(i);
      out += character;
      i += kPlaceholderLength;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

std::string DecodePlaceholders(std::string_view text) { return Decode(text, std::string_view::npos, nullptr); }

std::vector<std::string> PlaceholderReadings(std::string_view text, std::size_t limit) {
  std::vector<std::string> readings;
  // A limit of 0 gives no readings at all, not even the plain one.
  if (limit == 0) return readings;
  std::vector<std::size_t> starts;
  // The plain reading also records where each placeholder it read begins.
  readings.push_back(Decode(text, std::string_view::npos, &starts));
  // Each further reading makes exactly one of those placeholders literal, in left-to-right order,
  // until `limit` readings exist.
  for (std::size_t start : starts) {
    if (readings.size() >= limit) break;
    readings.push_back(Decode(text, start, nullptr));
  }
  return readings;
}

// --- The request ---

std::string FourDigits(long long value) {
  // The prefix guarantees at least five characters, so the substr start is always valid.
  const std::string text = "0000" + std::to_string(value);
  return text.substr(text.size() - kFieldDigits);
}

std::string RequestPrefix(int game) { return "Scores.php?Game=" + FourDigits(game) + "&Score="; }

std::string BuildPayload(const Payload& payload) {
  std::string out;
  // Every item, "ZOLT" included, is followed by the separator, so a payload always ends in
  // "ZOLT{".
  auto add = [&out](std::string_view item) {
    out += item;
    out += kSeparator;
  };
  add(payload.identity);
  add(payload.name);
  add(FourDigits(payload.game));
  add(FourDigits(payload.version));
  add(FourDigits(payload.mode));
  // Pairs are written only in mode 0, matching ParsePayload, which refuses pairs in any other
  // mode.
  if (payload.mode == 0) {
    for (const BestScore& best : payload.scores) {
      add(std::to_string(best.score));
      add(std::to_string(best.companion));
    }
  }
  add(kPayloadEnd);
  return out;
}

std::optional<Payload> ParsePayload(std::string_view text) {
  // Identity and name have fixed lengths and are taken by position.
  constexpr std::size_t kNameStart = kIdentityLength + 1;
  // 17 identity digits + "{" + 13 name characters + "{" puts the name at 18 and the rest at 32.
  constexpr std::size_t kRestStart = kNameStart + kNameLength + 1;
  if (text.size() < kRestStart || text.size() > kMaxPayload) return std::nullopt;
  Payload payload;
  payload.identity = std::string(text.substr(0, kIdentityLength));
  for (char c : payload.identity) {
    if (!IsDigit(c)) return std::nullopt;
  }
  // The name's content is not checked here, so it may hold a "{" or any other byte.
  if (text[kIdentityLength] != kSeparator || text[kRestStart - 1] != kSeparator) return std::nullopt;
  payload.name = std::string(text.substr(kNameStart, kNameLength));

  // game { version { mode { [score { companion {]... ZOLT { : the split ends with an empty field.
  const std::vector<std::string_view> fields = Split(text.substr(kRestStart));
  // Five is the minimum: game, version, mode, "ZOLT" and the empty field after its separator.
  if (fields.size() < 5 || !fields.back().empty() || fields[fields.size() - 2] != kPayloadEnd) {
    return std::nullopt;
  }
  const std::optional<int> game = FourDigitField(fields[0]);
  const std::optional<int> version = FourDigitField(fields[1]);
  const std::optional<int> mode = FourDigitField(fields[2]);
  if (!game || !version || !mode) return std::nullopt;
  payload.game = *game;
  payload.version = *version;
  payload.mode = *mode;

  // "0527{0001{0000{10{3{ZOLT{" splits into 7 fields, leaving 2 score fields, i.e. one pair (10,
  // 3).
  const std::size_t scoreFields = fields.size() - 5;
  if (scoreFields % 2 != 0 || scoreFields / 2 > kMaxGameTypes) return std::nullopt;
  if (payload.mode != 0 && scoreFields != 0) return std::nullopt;
  // Pairs start at field 3 and stop before "ZOLT" at fields.size() - 2.
  for (std::size_t f = 3; f + 1 < fields.size() - 2; f += 2) {
    const std::optional<int> score = StrictInt(fields[f]);
    const std::optional<int> companion = StrictInt(fields[f + 1]);
    if (!score || !companion) return std::nullopt;
    payload.scores.push_back({*score, *companion});
  }
  return payload;
}

std::optional<ScoreQuery> ParseQuery(std::string_view query) {
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  std::optional<std::string_view> game;
  std::optional<std::string_view> score;
  while (!query.empty()) {
    // For the last pair, find returns npos and substr(0, npos) takes the rest of the query.
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos) {
      const std::string_view name = pair.substr(0, equals);
      const std::string_view value = pair.substr(equals + 1);
      // The first occurrence of each name wins, and a pair without "=" is skipped; values are not
      // percent-decoded.
      if (name == "Game" && !game) game = value;
      if (name == "Score" && !score) score = value;
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  // Only the length is checked here; the digit test below turns "0527" into 527 and refuses
  // "05a7".
  if (!game || !score || game->empty() || game->size() > kFieldDigits) return std::nullopt;
  ScoreQuery out;
  for (char c : *game) {
    if (!IsDigit(c)) return std::nullopt;
    out.game = out.game * 10 + (c - '0');
  }
  out.score = std::string(*score);
  return out;
}

namespace {

// Takes the result by value, so a fault keeps the game number already stored.
DecodedRequest Fault(DecodedRequest decoded, RequestFault fault, std::string reason) {
  decoded.fault = fault;
  decoded.reason = std::move(reason);
  return decoded;
}

}  // namespace

DecodedRequest DecodeRequest(std::string_view query, std::string_view keyword, int onlyGame) {
  DecodedRequest decoded;
  const std::optional<ScoreQuery> parsed = ParseQuery(query);
  if (!parsed) {
    return Fault(decoded, RequestFault::kMalformedQuery, "malformed score request: Game and Score are required");
  }
  decoded.game = parsed->game;
  // decoded.game is already set, so a kOtherGame result reports the query's game.
  if (onlyGame > 0 && parsed->game != onlyGame) {
    return Fault(decoded, RequestFault::kOtherGame, "no score table for game " + std::to_string(parsed->game));
  }
  // Each payload byte grows to at most five bytes when encoded, so anything beyond 8192 × 5 =
  // 40960 cannot decode to an accepted payload.
  if (parsed->score.size() > kMaxPayload * kPlaceholderLength) {
    return Fault(decoded, RequestFault::kTooLong, "score text too long");
  }
  KeyTable table{};
  // ParseQuery accepts "0000", and game 0 (or an empty keyword) ends here as kUndecodable.
  if (!Rescramble(table, keyword, parsed->game)) {
    return Fault(decoded, RequestFault::kUndecodable, "no key for game " + std::to_string(parsed->game));
  }
  // The first reading that gives a valid payload: almost always the plain one.
  for (const std::string& reading : PlaceholderReadings(parsed->score, kMaxReadings)) {
    std::optional<Payload> payload = ParsePayload(Unscramble(table, reading));
    if (!payload) continue;
    // The first reading that parses decides: a game mismatch is returned at once, without trying
    // later readings.
    if (payload->game != parsed->game) {
      return Fault(decoded, RequestFault::kGameMismatch, "payload names another game than the request");
    }
    decoded.payload = std::move(payload);
    return decoded;
  }
  return Fault(decoded, RequestFault::kUndecodable, "score text does not decode to a valid payload");
}

std::optional<Payload> ReadRequest(std::string_view query, std::string_view keyword) {
  // The fault and its reason are dropped.
  return DecodeRequest(query, keyword).payload;
}

// --- The reply ---

std::string BuildReply(const std::vector<OnlineTable>& tables) {
  // Field 0 of the first block is the tag itself; the other blocks' first fields stay empty.
  std::vector<std::string> fields(std::max<std::size_t>(1, kReplyBlock * tables.size()));
  // The vector holds at least one field, so an empty list of tables gives just the tag.
  fields[0] = kReplyTag;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const std::size_t block = kReplyBlock * t;
    // The block's field 1 is the game type counted from 1; its field 0, shared with the next
    // block's start, stays empty, so two tables put "" at field 22 and "2" at field 23.
    fields[block + 1] = std::to_string(t + 1);
    for (int e = 0; e < kPlaces; ++e) {
      const OnlineEntry& entry = tables[t][e];
      fields[block + 4 * e + 2] = CleanName(entry.name, true);
      fields[block + 4 * e + 3] = std::to_string(entry.score);
      fields[block + 4 * e + 4] = std::to_string(entry.companion);
    }
  }
  // Fields are joined with no trailing separator.
  std::string out = fields[0];
  for (std::size_t f = 1; f < fields.size(); ++f) {
    out += kSeparator;
    out += fields[f];
  }
  return out;
}

// substr clamps to the text, so a shorter text compares unequal.
bool StartsLikeReply(std::string_view text) { return text.substr(0, kReplyTag.size()) == kReplyTag; }

int FieldValue(std::string_view field) {
  field = field.substr(0, kAtoiChars);
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  long long value = 0;
  for (; i < field.size() && IsDigit(field[i]); ++i) {
    value = value * 10 + (field[i] - '0');
    // Capping at INT_MAX + 1 while reading keeps long digit runs from overflowing and lets
    // "-2147483648" read as INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  // Only the positive side needs the final clamp: "99999999999" reads as INT_MAX, " -12abc" as
  // -12.
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

std::optional<std::vector<OnlineTable>> ReadReply(std::string_view reply, int gameTypes) {
  if (gameTypes < 0) gameTypes = 0;
  if (gameTypes > kMaxGameTypes) gameTypes = kMaxGameTypes;
  // Only the fields read are taken apart: a long hostile reply costs one scan at most.
  const std::size_t wanted = static_cast<std::size_t>(kReplyBlock) * gameTypes;
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = reply.find(kSeparator, start);
    fields.push_back(reply.substr(start, end == std::string_view::npos ? end : end - start));
    // Scanning stops once wanted + 1 fields are held, so the rest of a long reply is never split.
    if (end == std::string_view::npos || fields.size() >= wanted + 1) break;
    start = end + 1;
  }
  // At least one field is always pushed, so fields[0] exists even for an empty reply.
  if (fields[0] != kReplyTag) return std::nullopt;

  // An index past the fields read gives an empty view, which becomes an empty name and a score of
  // 0.
  auto field = [&fields](std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view();
  };
  std::vector<OnlineTable> tables(gameTypes);
  for (int t = 0; t < gameTypes; ++t) {
    const std::size_t block = static_cast<std::size_t>(kReplyBlock) * t;
    for (int e = 0; e < kPlaces; ++e) {
      OnlineEntry& entry = tables[t][e];
      // No separator can remain inside a split field, so only control characters are replaced.
      entry.name = CleanName(field(block + 4 * e + 2), false);
      entry.score = FieldValue(field(block + 4 * e + 3));
      entry.companion = FieldValue(field(block + 4 * e + 4));
    }
  }
  return tables;
}

}  // namespace scoreprotocol
