// score_protocol.h: the score exchange's wire formats, shared by the game and the score server:
// the key table and the scrambling, the URL placeholders, the request payload and the reply.
//
// Plain bytes in std::string, nothing but the standard library: the game's kit and the score
// server both build on this one module, so the two sides cannot drift apart. Everything here is
// a pure function, callable from any thread.
//
// One exchange: the game builds the payload of the player's identity, name, game number,
// version, mode and best scores (BuildPayload), scrambles it with the key table of its keyword
// and game number (Scramble), replaces the characters that would upset a URL by placeholders
// (EncodePlaceholders) and requests RequestPrefix(game) + that text from the server's base URL.
// The server reverses the three steps (DecodeRequest) and answers with the online best five of
// every game type (BuildReply), which the game reads hostile-safely (ReadReply).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreprotocol {

// --- Constants ---
inline constexpr int kKeyLength = 64;         // entries of the key table
inline constexpr int kAlphabet = 92;          // characters space (32) .. "{" (123)
inline constexpr int kIdentityLength = 17;    // digits of the player's identity
inline constexpr int kNameLength = 13;        // characters of a player's name
inline constexpr int kPlaces = 5;             // places of an online table
inline constexpr int kReplyBlock = 22;        // reply fields per game type
inline constexpr int kMaxGameTypes = 499;     // game types a payload or reply may carry
inline constexpr std::size_t kMaxPayload = 8192;  // longest payload ReadRequest accepts, bytes
inline constexpr char kSeparator = '{';       // between the fields of a payload and a reply
inline constexpr std::string_view kReplyTag = "OnlineScores";  // field 0 of every reply
inline constexpr std::string_view kPayloadEnd = "ZOLT";        // the last field of a payload

// Gorbulin's game number and scrambling keyword: the game sends with them, and the server
// needs the same pair to read what the game sends.
inline constexpr int kGorbulinGame = 527;
inline constexpr std::string_view kGorbulinKeyword =
    "Dwk pdfq kaom pbpyA QnamafmOpcvd mxnu Yomv and tinCans and Spoons.";
// The score server's port and the base URL the game uses when nothing else is given: the
// bundled server on the same machine.
inline constexpr int kDefaultPort = 8527;
inline constexpr std::string_view kDefaultBaseUrl = "http://127.0.0.1:8527/";

// --- Key table and scrambling ---
using KeyTable = std::array<int, kKeyLength>;  // values 0..91

// Rebuilds `table` from the keyword and the game number: entry i = (i + code of keyword
// character i mod length + game) mod 92. An empty keyword or a game number of 0 or less leaves
// the table as it was and returns false.
bool Rescramble(KeyTable& table, std::string_view keyword, int game);
// The key table of a keyword and game number (all zeros when Rescramble would keep it).
KeyTable MakeKeyTable(std::string_view keyword, int game);

// Scrambles text with a running key: the result has the text's length and only characters from
// space to "{". Bytes outside that range are taken as spaces.
std::string Scramble(const KeyTable& table, std::string_view text);
// Reverses Scramble. Any input gives characters from space to "{" only.
std::string Unscramble(const KeyTable& table, std::string_view scrambled);

// --- URL placeholders ---
// Replaces & \ ' ` " / > # ^ { } < | % ? + $ , and space by "*!A!*" .. "*!U!*" (N and O are not
// used); every other byte passes unchanged.
std::string EncodePlaceholders(std::string_view text);
// Replaces every placeholder by its character again, from left to right; anything else passes
// unchanged.
std::string DecodePlaceholders(std::string_view text);
// The ways an encoded text may be read back. Placeholders do not delimit themselves, and a
// scrambled text may hold "*" and "!": when it holds "*!L!" followed by ">", the encoded
// "*!L!*!G!*" reads from the left as "<" then "!G!*". The first reading is DecodePlaceholders';
// each further one reads one of its placeholders as five plain characters instead (which also
// resolves an overlap like this one). At most `limit` readings; a reader tries them in order.
std::vector<std::string> PlaceholderReadings(std::string_view text, std::size_t limit);
// Readings a server tries before refusing a request: a payload holds about 120 characters.
inline constexpr std::size_t kMaxReadings = 160;

// --- The request ---
// The last four characters of "0000" followed by the decimal value: 527 -> "0527",
// 10527 -> "0527", 1 -> "0001".
std::string FourDigits(long long value);
// "Scores.php?Game=" + FourDigits(game) + "&Score=": appended to the server's base URL and
// followed by the encoded, scrambled payload.
std::string RequestPrefix(int game);

// One game type's best local score and the companion value recorded with it.
struct BestScore {
  int score = 0;
  int companion = 0;
  bool operator==(const BestScore&) const = default;
};

struct Payload {
  std::string identity;  // 17 digits
  std::string name;      // 13 characters, spaces included
  int game = 0;          // sent as its last four digits
  int version = 1;
  int mode = 0;                   // 0 sends the scores
  std::vector<BestScore> scores;  // game types 1, 2, ... in order; sent only in mode 0
  bool operator==(const Payload&) const = default;
};

// identity "{" name "{" game "{" version "{" mode "{" (score "{" companion "{" per game type,
// mode 0 only) "ZOLT{". Fields are written as given; the caller supplies a 17-digit identity
// and a 13-character name.
std::string BuildPayload(const Payload& payload);
// Reads and validates an unscrambled payload: 17 digits, "{", 13 name characters (taken by
// position, so a "{" in the name cannot shift the fields), "{", game, version and mode of four
// digits each, in mode 0 up to kMaxGameTypes pairs of decimal integers, and "ZOLT{" at the end.
// Anything else gives nullopt.
std::optional<Payload> ParsePayload(std::string_view text);

// The two query parameters of a score request, as they arrive (Score still encoded).
struct ScoreQuery {
  int game = 0;       // the four digits of Game=
  std::string score;  // the value of Score=
};
// Reads the query of a request ("Game=0527&Score=..."; a leading "?" is allowed). Game must be
// one to four digits and Score present; otherwise nullopt.
std::optional<ScoreQuery> ParseQuery(std::string_view query);
// Why DecodeRequest refused a request.
enum class RequestFault {
  kNone,
  kMalformedQuery,  // Game or Score missing, or Game not one to four digits
  kOtherGame,       // Game is not the game asked for
  kTooLong,         // Score longer than any payload could be
  kUndecodable,     // no reading of Score unscrambles to a valid payload
  kGameMismatch,    // the payload names another game than the query
};
// A decoded request: the payload, or the fault and a one-line reason.
struct DecodedRequest {
  std::optional<Payload> payload;
  RequestFault fault = RequestFault::kNone;
  std::string reason;  // empty when payload is set
  int game = 0;        // the query's game number, once the query was read
};
// The whole server side of a request: the query read, its Score decoded and unscrambled with
// the key table of `keyword` and the query's game number, and the payload parsed (the first of
// the PlaceholderReadings that parses). `onlyGame` > 0 refuses a query for any other game before
// decoding. Never throws; any input gives a payload or a fault with its reason.
DecodedRequest DecodeRequest(std::string_view query, std::string_view keyword, int onlyGame = 0);
// DecodeRequest's payload, nullopt on any fault.
std::optional<Payload> ReadRequest(std::string_view query, std::string_view keyword);

// --- The reply ---
struct OnlineEntry {
  std::string name;   // at most 13 characters
  int score = 0;
  int companion = 0;  // written by the server, not read by the game
  bool operator==(const OnlineEntry&) const = default;
};
using OnlineTable = std::array<OnlineEntry, kPlaces>;  // places 1..5, best first

// "OnlineScores" followed by 22 fields per game type, separated by "{": in the block of game
// type t, starting at field 22 (t - 1), field 1 holds t and, for place e = 0..4, field 4e + 2
// the name, 4e + 3 the score and 4e + 4 the companion value. Names are cut to 13 characters
// and a "{" or a control character in them becomes a space.
std::string BuildReply(const std::vector<OnlineTable>& tables);
// True when the text starts with "OnlineScores".
bool StartsLikeReply(std::string_view text);
// Reads the tables of game types 1..gameTypes (clamped to 0..kMaxGameTypes) from a reply.
// nullopt when field 0 is not exactly "OnlineScores". Reading is hostile-safe: a name is cut to
// 13 characters with control characters shown as spaces; a score is read like C atoi (its
// first 63 characters; clamped to the int range), so text that is not a number reads as 0;
// fields the reply lacks read as an empty name and a score of 0.
std::optional<std::vector<OnlineTable>> ReadReply(std::string_view reply, int gameTypes);
// The integer value of a field as a reply is read: C atoi over its first 63 characters,
// clamped to the int range.
int FieldValue(std::string_view field);

}  // namespace scoreprotocol
