// score_protocol_test.cpp: the score exchange's wire formats: key table, scrambling,
// placeholders, the payload and the request query, and the reply both built and read.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "net/score_protocol.h"

using namespace scoreprotocol;

namespace {

// Gives a table with every entry set to one value. Tests use it as an unchanged reference when
// Rescramble refuses, and as an all-ones table whose running key is simply 1, 2, 3, and so on.
KeyTable Filled(int value) {
  KeyTable table;
  table.fill(value);
  return table;
}

// Seventeen digits. The malformed-payload cases drop the first character or replace the one at
// index 16, so they depend on this length.
const std::string kIdentity = "20261213034512345";

// The name is "Bob" plus ten spaces, thirteen characters in all; the case with a
// fourteen-character name is rejected. Mode 0 is the mode that carries scores, and the last pair
// has a negative second value to check signs.
Payload SamplePayload() {
  Payload p;
  p.identity = kIdentity;
  p.name = "Bob          ";
  p.game = 527;
  p.version = 1;
  p.mode = 0;
  p.scores = {{120, 3600}, {0, 0}, {75, -42}};
  return p;
}

// The fields of a text split at "{".
std::vector<std::string> Fields(const std::string& text) {
  // Starts with one empty field, so n separators give n + 1 fields. An empty text gives one empty
  // field and "OnlineScores" alone gives one.
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '{') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// --- Key table and scrambling ---

TEST(KeyTable, EachEntryMixesPositionKeywordCharacterAndGame) {
  // A two-character keyword makes the entries alternate between 'A' and 'b', offset by the index
  // and the game number, all taken mod 92.
  const KeyTable table = MakeKeyTable("Ab", 527);
  EXPECT_EQ(table[0], (0 + 'A' + 527) % 92);  // 40
  EXPECT_EQ(table[1], (1 + 'b' + 527) % 92);  // 74
  EXPECT_EQ(table[2], (2 + 'A' + 527) % 92);  // the keyword repeats
  EXPECT_EQ(table[63], (63 + 'b' + 527) % 92);
  EXPECT_EQ(table[0], 40);
  EXPECT_EQ(table[1], 74);
}

TEST(KeyTable, AnEmptyKeywordOrAGameNumberBelowOneKeepsTheOldTable) {
  struct Case {
    const char* keyword;
    int game;
  };
  // Each case is refused for one reason: an empty keyword, game 0, or a negative game.
  for (const Case& c : {Case{"", 527}, Case{"key", 0}, Case{"key", -527}}) {
    SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.game));
    KeyTable table = Filled(7);
    EXPECT_FALSE(Rescramble(table, c.keyword, c.game));
    EXPECT_EQ(table, Filled(7));
  }
  KeyTable table = Filled(7);
  // Index plus character plus INT_MAX would pass the int range if summed before the modulus. The
  // loop checks that every entry still lands in 0..91.
  EXPECT_TRUE(Rescramble(table, "key", INT_MAX));  // no overflow on the largest game number
  for (int v : table) EXPECT_TRUE(v >= 0 && v < 92);
}

TEST(Scramble, RunningKeyOverTheNinetyTwoCharacterAlphabet) {
  // With every key entry 1 the running key is 1, 2, 3, ...
  const KeyTable ones = Filled(1);
  // 'A' shifted by key 1 gives 'B'; 'B' shifted by key 2 gives 'D'.
  EXPECT_EQ(Scramble(ones, "AB"), "BD");
  EXPECT_EQ(Scramble(ones, "{{"), " !");  // 91 + 1 wraps to space, 91 + 2 to "!"
  // An empty text gives an empty result, whatever the table.
  EXPECT_EQ(Scramble(ones, ""), "");
  // The running key keeps growing past entry 63 (i mod 64 picks the entry).
  EXPECT_EQ(Scramble(ones, std::string(65, ' ')).back(), static_cast<char>(65 % 92 + 32));
}

// The alphabet runs from 32 (space) to 123 ('{'), 92 characters. Three copies make 276 characters,
// so table entries are reused past index 63.
TEST(Scramble, KeepsTheLengthAndRoundTripsEveryCharacterOfTheAlphabet) {
  const KeyTable table = MakeKeyTable(kGorbulinKeyword, kGorbulinGame);
  std::string alphabet;
  for (int c = 32; c <= 123; ++c) alphabet += static_cast<char>(c);
  const std::string text = alphabet + alphabet + alphabet;  // longer than the 64-entry table
  const std::string scrambled = Scramble(table, text);
  ASSERT_EQ(scrambled.size(), text.size());
  for (char c : scrambled) EXPECT_TRUE(c >= 32 && c <= 123) << static_cast<int>(c);
  // A check that scrambling changes the text at all, so the round trip below is not trivially
  // true.
  EXPECT_NE(scrambled, text);
  EXPECT_EQ(Unscramble(table, scrambled), text);
}

// '|', '}' and '~' lie just above 123 and '\n' lies below 32. Each scrambles exactly like a space
// in the same position.
TEST(Scramble, CharactersOutsideTheAlphabetCountAsSpaces) {
  const KeyTable table = MakeKeyTable(kGorbulinKeyword, kGorbulinGame);
  const std::string asSpace = Scramble(table, "a b");
  // The literal is split as "\xC3" "b" because "\xC3b" would be read as a single hex escape.
  for (const char* odd : {"a}b", "a~b", "a|b", "a\nb", "a\xC3" "b"}) {
    SCOPED_TRACE(odd);
    EXPECT_EQ(Scramble(table, odd).size(), 3u);
    EXPECT_EQ(Scramble(table, odd), asSpace);
  }
  // Unscrambling hostile bytes still gives the alphabet only.
  for (char c : Unscramble(table, std::string("\x01\x7f\xff~}", 5))) {
    // Bytes below 32, DEL, 0xFF, '~' and '}' all come back as characters of the 92-character
    // alphabet.
    EXPECT_TRUE(c >= 32 && c <= 123) << static_cast<int>(c);
  }
}

// --- Placeholders ---

TEST(Placeholders, EveryReplacedCharacterAndItsPlaceholder) {
  // Placeholders use the letters A to U except N and O. Each character appears twice to show that
  // every occurrence is replaced, not just the first.
  struct Case {
    char character;
    const char* placeholder;
  };
  const Case cases[] = {
      {'&', "*!A!*"}, {'\\', "*!B!*"}, {'\'', "*!C!*"}, {'`', "*!D!*"}, {'"', "*!E!*"},
      {'/', "*!F!*"}, {'>', "*!G!*"},  {'#', "*!H!*"},  {'^', "*!I!*"}, {'{', "*!J!*"},
      {'}', "*!K!*"}, {'<', "*!L!*"},  {'|', "*!M!*"},  {'%', "*!P!*"}, {'?', "*!Q!*"},
      {'+', "*!R!*"}, {'$', "*!S!*"},  {',', "*!T!*"},  {' ', "*!U!*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.character));
    const std::string text = std::string("x") + c.character + "y" + c.character;
    const std::string encoded = std::string("x") + c.placeholder + "y" + c.placeholder;
    EXPECT_EQ(EncodePlaceholders(text), encoded);
    EXPECT_EQ(DecodePlaceholders(encoded), text);
  }
  // '*' and '!' on their own pass through both ways unchanged. Only the full five-character form
  // is a placeholder.
  const std::string plain = "AZaz09;=:[]!*-._@()";
  EXPECT_EQ(EncodePlaceholders(plain), plain);
  EXPECT_EQ(DecodePlaceholders(plain), plain);
}

TEST(Placeholders, DecodingLeavesWhatIsNoPlaceholderAlone) {
  // Unused letters (N, O), lower case, and truncated forms stay literal.
  for (const char* text : {"*!N!*", "*!O!*", "*!a!*", "*!A!", "*!A", "!*", "*!*!", "*"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DecodePlaceholders(text), text);
  }
  // Read from the left, "*!*" is not a placeholder, so '*' and '!' are kept. The "*!A!*" that
  // follows then decodes to '&'.
  EXPECT_EQ(DecodePlaceholders("*!*!A!*"), "*!&");
  // Two placeholders side by side decode separately. The closing '*' of the first does not start
  // the second.
  EXPECT_EQ(DecodePlaceholders("*!U!**!J!*"), " {");
}

// --- The request ---

TEST(Request, GameNumbersAreWrittenAsTheirLastFourDigits) {
  // FourDigits keeps value mod 10000, padded with zeros: 10527 gives "0527" and 12345678 gives
  // "5678".
  struct Case {
    long long value;
    const char* digits;
  };
  for (const Case& c : {Case{527, "0527"}, Case{10527, "0527"}, Case{1, "0001"}, Case{0, "0000"},
                        Case{12345678, "5678"}}) {
    EXPECT_EQ(FourDigits(c.value), c.digits) << c.value;
  }
  EXPECT_EQ(RequestPrefix(527), "Scores.php?Game=0527&Score=");
  EXPECT_EQ(RequestPrefix(10527), "Scores.php?Game=0527&Score=");
}

TEST(Payload, FieldsInTheirOrderEndingWithZolt) {
  // The order is identity, name, game as four digits, version as four digits, mode as four digits,
  // the score pairs, then ZOLT. Every field, the last included, is followed by '{'.
  EXPECT_EQ(BuildPayload(SamplePayload()),
            kIdentity + "{Bob          {0527{0001{0000{120{3600{0{0{75{-42{ZOLT{");
  Payload noScores = SamplePayload();
  noScores.mode = 2;  // only mode 0 carries scores
  // Mode 2 drops both score pairs, leaving ZOLT right after the mode.
  EXPECT_EQ(BuildPayload(noScores), kIdentity + "{Bob          {0527{0001{0002{ZOLT{");
}

TEST(Payload, ParsingGivesBackWhatWasBuilt) {
  // Each step changes one field and checks that ParsePayload returns exactly what BuildPayload
  // wrote.
  Payload p = SamplePayload();
  EXPECT_EQ(ParsePayload(BuildPayload(p)), p);
  // This name is exactly thirteen characters, the width of the name field, and seven of them are
  // separators.
  p.name = "{a{b{c{d{e{f{";  // a separator in the name cannot shift the fields
  EXPECT_EQ(ParsePayload(BuildPayload(p)), p);
  p.scores = {};
  EXPECT_EQ(ParsePayload(BuildPayload(p)), p);
  // The int extremes survive being written as text and read back.
  p.scores = {{INT_MAX, INT_MIN}};
  EXPECT_EQ(ParsePayload(BuildPayload(p)), p);
}

TEST(Payload, MalformedPayloadsAreRejected) {
  const std::string good = BuildPayload(SamplePayload());
  const std::string head = kIdentity + "{Bob          {";
  struct Case {
    const char* what;
    std::string text;
  };
  // "cut short" keeps 40 characters. "score beyond int" is INT_MAX + 1. Mode 1 with a score pair
  // is refused because only mode 0 may carry scores.
  const Case cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, 40)},
      {"no final separator", good.substr(0, good.size() - 1)},
      {"letter in the identity", "2026121303451234x" + good.substr(17)},
      {"identity one digit short", good.substr(1)},
      {"name one character long", kIdentity + "{Bob           {0527{0001{0000{ZOLT{"},
      {"three-digit game", head + "527{0001{0000{ZOLT{"},
      {"game not a number", head + "05x7{0001{0000{ZOLT{"},
      {"no ZOLT", head + "0527{0001{0000{1{2{"},
      {"something after ZOLT", head + "0527{0001{0000{ZOLT{1{"},
      {"score without companion", head + "0527{0001{0000{1{ZOLT{"},
      {"score not a number", head + "0527{0001{0000{1x{2{ZOLT{"},
      {"empty score", head + "0527{0001{0000{{2{ZOLT{"},
      {"score beyond int", head + "0527{0001{0000{2147483648{2{ZOLT{"},
      {"scores in mode 1", head + "0527{0001{0001{1{2{ZOLT{"},
      {"far too long", head + "0527{0001{0000{" + std::string(9000, '1') + "{2{ZOLT{"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParsePayload(c.text).has_value()) << c.what;
  }
}

TEST(Request, QueryParametersAreRead) {
  struct Case {
    const char* query;
    bool valid;
    int game;
    const char* score;
  };
  // A leading '?' is allowed, order does not matter, and the first Game wins (527, not 9). Score
  // may be empty or contain '='. A short game such as 12 passes, but five digits or a letter fail.
  const Case cases[] = {
      {"Game=0527&Score=abc", true, 527, "abc"},
      {"?Game=0527&Score=a=b", true, 527, "a=b"},
      {"Score=&Game=12", true, 12, ""},
      {"x=1&Game=0527&Score=s&Game=9", true, 527, "s"},
      {"Game=0527", false, 0, ""},
      {"Score=abc", false, 0, ""},
      {"Game=&Score=abc", false, 0, ""},
      {"Game=10527&Score=abc", false, 0, ""},
      {"Game=05a7&Score=abc", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const std::optional<ScoreQuery> q = ParseQuery(c.query);
    ASSERT_EQ(q.has_value(), c.valid);
    if (!q) continue;
    EXPECT_EQ(q->game, c.game);
    EXPECT_EQ(q->score, c.score);
  }
}

TEST(Request, TheServerReadsWhatTheGameSends) {
  const KeyTable table = MakeKeyTable(kGorbulinKeyword, kGorbulinGame);
  Payload p = SamplePayload();
  // The name mixes characters that need placeholders ('{', '/', '&', ...) with ones outside the
  // alphabet ('|', '}', '~').
  p.name = "A {/&?%+ #|}~";
  const std::string score = EncodePlaceholders(Scramble(table, BuildPayload(p)));
  const std::string query = "Game=0527&Score=" + score;
  // The nineteen placeholder characters. None may remain in the text sent, or they would break the
  // query.
  for (char c : score) EXPECT_EQ(std::string("&\\'`\"/>#^{}<|%?+$, ").find(c), std::string::npos);

  Payload expected = p;
  expected.name = "A {/&?%+ #   ";  // "|", "}" and "~" lie outside the alphabet: sent as spaces
  EXPECT_EQ(ReadRequest(query, kGorbulinKeyword), expected);
  // A wrong keyword, a game number changed in the query, and an empty keyword are each refused.
  EXPECT_FALSE(ReadRequest(query, "another keyword").has_value());
  EXPECT_FALSE(ReadRequest("Game=0528&Score=" + score, kGorbulinKeyword).has_value());
  EXPECT_FALSE(ReadRequest(query, "").has_value());
}

// The decoder says why it refuses, so the server answers each fault with its own status.
TEST(Request, DecodeRequestNamesTheFault) {
  const KeyTable table = MakeKeyTable(kGorbulinKeyword, kGorbulinGame);
  const std::string score = EncodePlaceholders(Scramble(table, BuildPayload(SamplePayload())));
  Payload otherGame = SamplePayload();
  otherGame.game = 528;
  const std::string mismatched = EncodePlaceholders(Scramble(table, BuildPayload(otherGame)));
  struct Case {
    std::string query;
    int onlyGame;
    RequestFault fault;
  } cases[] = {
      {"Game=0527&Score=" + score, kGorbulinGame, RequestFault::kNone},
      {"Game=0527&Score=" + score, 0, RequestFault::kNone},
      {"Game=0527", kGorbulinGame, RequestFault::kMalformedQuery},
      {"Game=05x7&Score=" + score, kGorbulinGame, RequestFault::kMalformedQuery},
      {"Game=0528&Score=" + score, kGorbulinGame, RequestFault::kOtherGame},
      {"Game=0528&Score=" + score, 0, RequestFault::kUndecodable},
      {"Game=0527&Score=" + std::string(kMaxPayload * 5 + 1, 'a'), kGorbulinGame, RequestFault::kTooLong},
      {"Game=0527&Score=hello", kGorbulinGame, RequestFault::kUndecodable},
      {"Game=0527&Score=" + mismatched, kGorbulinGame, RequestFault::kGameMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.substr(0, 40));
    const DecodedRequest decoded = DecodeRequest(c.query, kGorbulinKeyword, c.onlyGame);
    EXPECT_EQ(decoded.fault, c.fault);
    EXPECT_EQ(decoded.payload.has_value(), c.fault == RequestFault::kNone);
    // A reason is given exactly when there is a fault, and it is a single line.
    EXPECT_EQ(decoded.reason.empty(), c.fault == RequestFault::kNone) << decoded.reason;
    EXPECT_EQ(decoded.reason.find('\n'), std::string::npos);
    if (decoded.payload) {
      EXPECT_EQ(*decoded.payload, SamplePayload());
    }
  }
}

// Placeholders do not delimit themselves, and a scrambled text may hold "*" and "!". Payloads
// whose scrambled name holds such text are made by unscrambling a text chosen so.
Payload WithScrambledName(const KeyTable& table, const std::string& scrambledName) {
  // Overwrites the scrambled name in place, starting just after the identity and its separator,
  // and keeps the length. It then unscrambles and parses. value() throws if the chosen text does
  // not give a valid payload.
  Payload p = SamplePayload();
  std::string scrambled = Scramble(table, BuildPayload(p));
  scrambled.replace(kIdentityLength + 1, scrambledName.size(), scrambledName);
  return ParsePayload(Unscramble(table, scrambled)).value();
}

TEST(Request, ScrambledTextThatLooksLikePlaceholdersIsReadRight) {
  const KeyTable table = MakeKeyTable(kGorbulinKeyword, kGorbulinGame);

  // A literal "*!A!*": read from the left it becomes "&", which shortens the text and breaks
  // the payload; the reading that keeps the five characters is the valid one.
  const Payload literal = WithScrambledName(table, "*!A!*");
  const std::string encoded = EncodePlaceholders(Scramble(table, BuildPayload(literal)));
  // Decoding greedily from the left turns the literal into '&', four characters shorter, so the
  // payload no longer parses.
  EXPECT_FALSE(ParsePayload(Unscramble(table, DecodePlaceholders(encoded))).has_value());
  // ReadRequest also tries other readings of the placeholders, and the one that keeps all five
  // characters parses.
  EXPECT_EQ(ReadRequest("Game=0527&Score=" + encoded, kGorbulinKeyword), literal);

  // "*!L!" then ">" is sent as "*!L!*!G!*", which also reads as "<" then "!G!*": one of the
  // readings is the text sent. Both have the same length, so inside the name both make a valid
  // payload and the first is taken: such a name cannot be told apart.
  const Payload overlap = WithScrambledName(table, "*!L!>");
  const std::string sent = Scramble(table, BuildPayload(overlap));
  // PlaceholderReadings lists alternative decodings, at most kMaxReadings of them. The first is
  // always the greedy decoding.
  const std::vector<std::string> readings = PlaceholderReadings(EncodePlaceholders(sent), kMaxReadings);
  ASSERT_FALSE(readings.empty());
  EXPECT_EQ(readings[0], DecodePlaceholders(EncodePlaceholders(sent)));
  EXPECT_NE(std::find(readings.begin(), readings.end(), sent), readings.end());

  // Readings in order, within the limit.
  EXPECT_EQ(PlaceholderReadings("x*!A!*y", 8), (std::vector<std::string>{"x&y", "x*!A!*y"}));
  // Two placeholders allow four readings, and the limit of 2 cuts the list to two.
  EXPECT_EQ(PlaceholderReadings("*!A!**!A!*", 2).size(), 2u);
  // A limit of 0 gives no readings, not even the plain text.
  EXPECT_TRUE(PlaceholderReadings("abc", 0).empty());
}

// --- The reply ---

std::vector<OnlineTable> SampleTables() {
  // Table t, entry e has name "P" + t + e, score 1000 * (t + 1) - e, and third value 60 * e. For
  // example, table 2, entry 4 is "P24" with 2996.
  std::vector<OnlineTable> tables(3);
  for (int t = 0; t < 3; ++t) {
    for (int e = 0; e < kPlaces; ++e) {
      tables[t][e] = {"P" + std::to_string(t) + std::to_string(e), 1000 * (t + 1) - e, 60 * e};
    }
  }
  return tables;
}

TEST(Reply, TwentyTwoFieldsPerGameTypeWithNamesAndScoresInPlace) {
  const std::string reply = BuildReply(SampleTables());
  const std::vector<std::string> f = Fields(reply);
  // Three tables of 22 fields each, the first field being the tag.
  ASSERT_EQ(f.size(), 66u);
  EXPECT_EQ(f[0], "OnlineScores");
  // The name of entry e in table t sits at field 22 * t + 2 + 4 * e, with its score in the next
  // field. So "P24" is at field 62 and 2996 at field 63.
  EXPECT_EQ(f[2], "P00");
  EXPECT_EQ(f[3], "1000");
  EXPECT_EQ(f[6], "P01");
  EXPECT_EQ(f[7], "999");
  EXPECT_EQ(f[24], "P10");
  EXPECT_EQ(f[25], "2000");
  EXPECT_EQ(f[22 * 2 + 18], "P24");
  EXPECT_EQ(f[22 * 2 + 19], "2996");
  EXPECT_EQ(ReadReply(reply, 3), SampleTables());
  // With no tables, BuildReply writes only the tag.
  EXPECT_EQ(BuildReply({}), "OnlineScores");
}

TEST(Reply, BuiltNamesCannotBreakTheFields) {
  std::vector<OnlineTable> tables(1);
  tables[0][0].name = "a{b\nc{d";
  tables[0][1].name = "Fourteen chars";
  const std::string reply = BuildReply(tables);
  // '{' and '\n' in a name do not add fields; one table still gives 22.
  ASSERT_EQ(Fields(reply).size(), 22u);
  const std::vector<OnlineTable> read = ReadReply(reply, 1).value();
  // Each separator and line break in the name comes back as a space.
  EXPECT_EQ(read[0][0].name, "a b c d");
  // Fourteen characters are cut to the thirteen a name may hold.
  EXPECT_EQ(read[0][1].name, "Fourteen char");
}

TEST(Reply, FieldsTwoThreeSixSevenAndTwentyFourTwentyFiveWhateverTheOthersHold) {
  // Only 64 fields, two short of three full tables. Only the name and score positions are read, so
  // everything else may be junk.
  std::vector<std::string> f(64, "junk");
  f[0] = "OnlineScores";
  f[2] = "First";
  f[3] = "500";
  f[6] = "Second";
  f[7] = "400";
  f[24] = "Normal";
  f[25] = "77";
  std::string reply = f[0];
  for (std::size_t i = 1; i < f.size(); ++i) reply += "{" + f[i];
  const std::vector<OnlineTable> read = ReadReply(reply, 3).value();
  EXPECT_EQ(read[0][0].name, "First");
  EXPECT_EQ(read[0][0].score, 500);
  EXPECT_EQ(read[0][1].name, "Second");
  EXPECT_EQ(read[0][1].score, 400);
  EXPECT_EQ(read[1][0].name, "Normal");
  EXPECT_EQ(read[1][0].score, 77);
  EXPECT_EQ(read[2][4].name, "junk");  // field 62
  EXPECT_EQ(read[2][4].score, 0);      // field 63: "junk" is no number
}

TEST(Reply, HostileRepliesReadSafely) {
  EXPECT_FALSE(ReadReply("", 3).has_value());
  EXPECT_FALSE(ReadReply("<html>OnlineScores", 3).has_value());
  // ReadReply needs the first field to be exactly the tag. StartsLikeReply only checks the prefix,
  // but it does need the whole tag.
  EXPECT_FALSE(ReadReply("OnlineScoresX{a{b{7", 3).has_value());
  EXPECT_TRUE(StartsLikeReply("OnlineScoresX{a"));
  EXPECT_FALSE(StartsLikeReply("OnlineScore"));

  // Only the tag: every name empty, every score 0.
  const std::vector<OnlineTable> bare = ReadReply("OnlineScores", 3).value();
  ASSERT_EQ(bare.size(), 3u);
  for (const OnlineTable& table : bare) {
    for (const OnlineEntry& entry : table) EXPECT_EQ(entry, OnlineEntry{});
  }

  // A short reply fills what it has.
  const std::vector<OnlineTable> shortReply =
      ReadReply("OnlineScores{x{Ann\x01\tX{12abc{y{z{Very long name indeed{ -5", 3).value();
  // Each of the two control characters becomes a space.
  EXPECT_EQ(shortReply[0][0].name, "Ann  X");
  EXPECT_EQ(shortReply[0][0].score, 12);
  // Cut to thirteen characters.
  EXPECT_EQ(shortReply[0][1].name, "Very long nam");
  EXPECT_EQ(shortReply[0][1].score, -5);
  EXPECT_EQ(shortReply[0][2], OnlineEntry{});
  EXPECT_EQ(shortReply[2][4], OnlineEntry{});

  // A negative count gives no tables, and a huge count is capped at kMaxGameTypes.
  EXPECT_EQ(ReadReply("OnlineScores", -4).value().size(), 0u);
  EXPECT_EQ(ReadReply("OnlineScores", 100000).value().size(), static_cast<std::size_t>(kMaxGameTypes));
}

TEST(Reply, ScoresReadLikeAtoi) {
  struct Case {
    std::string field;
    int value;
  };
  // "- 17" gives 0 because the sign must touch the digits. Values past the int range saturate at
  // INT_MAX or INT_MIN.
  const Case cases[] = {
      {"", 0},           {"abc", 0},          {"42", 42},
      {"  42", 42},      {"\t+42x", 42},      {"-17", -17},
      {"- 17", 0},       {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {std::string(63, '0') + "7", 0},  // only the first 63 characters count
      {std::string(62, '0') + "7", 7},
  };
  // Sixty-three zeros then '7' puts the 7 at character 64, past the 63 that are read, so the
  // result is 0. With 62 zeros the 7 is read.
  for (const Case& c : cases) EXPECT_EQ(FieldValue(c.field), c.value) << c.field;
}

}  // namespace
