// client_address.cpp: address ranges of trusted proxies and the client behind X-Forwarded-For.
#include "server/client_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace scoreserver {
namespace {

// True only for one to `maxLength` ASCII digits, so an empty port or prefix length fails; capping
// the length keeps the later std::stoi call from overflowing.
bool AllDigits(std::string_view text, size_t maxLength) {
  if (text.empty() || text.size() > maxLength) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The bit at `index` (0 = the highest bit of the first byte).
bool Bit(const std::array<uint8_t, 16>& bytes, int index) {
  // Reads the address as a 128-bit big-endian number: index 9 is byte 1, mask 0x40.
  return (bytes[static_cast<size_t>(index / 8)] >> (7 - index % 8)) & 1;
}

// One X-Forwarded-For entry: an address, IPv4 with a port, or bracketed IPv6 with or without one.
std::optional<IpAddress> ParseEntry(std::string_view entry) {
  // A bare IPv6 address is full of colons, so plain literals are tried before any port is split
  // off.
  if (std::optional<IpAddress> plain = ParseIp(entry)) return plain;
  if (!entry.empty() && entry.front() == '[') {
    const size_t close = entry.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view rest = entry.substr(close + 1);
    // After ']' there must be nothing, or ':' followed by one to five digits.
    if (!rest.empty() && (rest.front() != ':' || !AllDigits(rest.substr(1), 5))) return std::nullopt;
    std::optional<IpAddress> address = ParseIp(entry.substr(1, close - 1));
    if (address && address->v4) return std::nullopt;  // brackets hold IPv6 only
    return address;
  }
  // What is left must be IPV4:PORT; an IPv6 address found before the first colon is refused.
  const size_t colon = entry.find(':');
  if (colon == std::string_view::npos || !AllDigits(entry.substr(colon + 1), 5)) return std::nullopt;
  std::optional<IpAddress> address = ParseIp(entry.substr(0, colon));
  if (address && !address->v4) return std::nullopt;
  return address;
}

// List items are written "a, b", so only spaces and tabs are stripped.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<IpAddress> ParseIp(std::string_view text) {
  // inet_pton wants a terminated string; no address literal is longer than this.
  char buffer[INET6_ADDRSTRLEN];
  // The `>=` leaves room in the buffer for the terminator.
  if (text.empty() || text.size() >= sizeof buffer) return std::nullopt;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  IpAddress address;
  in_addr v4{};
  if (inet_pton(AF_INET, buffer, &v4) == 1) {
    address.v4 = true;
    address.bytes[10] = address.bytes[11] = 0xff;
    std::memcpy(&address.bytes[12], &v4, 4);
    return address;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, buffer, &v6) != 1) return std::nullopt;
  std::memcpy(address.bytes.data(), &v6, 16);
  // A mapped IPv4 address is that IPv4 address.
  address.v4 = IN6_IS_ADDR_V4MAPPED(&v6);
  return address;
}

std::string FormatIp(const IpAddress& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.v4) {
    // IPv4, including a mapped address parsed from IPv6 text, prints from its last four bytes as
    // dotted text, so both spellings log alike.
    inet_ntop(AF_INET, &address.bytes[12], text, sizeof text);
  } else {
    inet_ntop(AF_INET6, address.bytes.data(), text, sizeof text);
  }
  return text;
}

bool AddressRange::Contains(const IpAddress& address) const {
  // An IPv4 address never falls in an IPv6 range, even ::/0, and the reverse also holds.
  if (address.v4 != base.v4) return false;
  // IPv4 ranges count their bits after the 96 of the mapped prefix, which both share.
  const int from = base.v4 ? 96 : 0;
  for (int i = from; i < from + bits; ++i) {
    if (Bit(address.bytes, i) != Bit(base.bytes, i)) return false;
  }
  return true;
}

bool TrustedProxies::Add(std::string_view text, std::string& error) {
  const size_t slash = text.find('/');
  // Without a slash, substr(0, npos) takes the whole text.
  const std::optional<IpAddress> address = ParseIp(text.substr(0, slash));
  if (!address) {
    error = "not an IPv4 or IPv6 address: " + std::string(text.substr(0, slash));
    return false;
  }
  // The default is a single-address range: /32 or /128.
  AddressRange range{*address, address->v4 ? 32 : 128};
  if (slash != std::string_view::npos) {
    const std::string_view bits = text.substr(slash + 1);
    // Three digits at most, so "/33" on IPv4 or "/129" on IPv6 fails the bound check rather than
    // overflowing.
    if (!AllDigits(bits, 3) || std::stoi(std::string(bits)) > range.bits) {
      error = "the prefix length must be 0.." + std::to_string(range.bits) + ": " + std::string(text);
      return false;
    }
    range.bits = std::stoi(std::string(bits));
  }
  const int from = address->v4 ? 96 : 0;
  for (int i = from + range.bits; i < 128; ++i) {
    if (Bit(address->bytes, i)) {
      error = "address bits set beyond the prefix length: " + std::string(text);
      return false;
    }
  }
  ranges_.push_back(range);
  return true;
}

bool TrustedProxies::Trusts(const IpAddress& address) const {
  for (const AddressRange& range : ranges_) {
    if (range.Contains(address)) return true;
  }
  return false;
}

ClientOf TrustedProxies::Resolve(const std::string& peer, const std::string* forwardedFor) const {
  ClientOf client{peer};
  // Without a header or configured proxies, the result is the peer, with forwarded and malformed
  // both false.
  if (!forwardedFor || ranges_.empty()) return client;
  const std::optional<IpAddress> peerAddress = ParseIp(peer);
  if (!peerAddress || !Trusts(*peerAddress)) return client;
  // From the right: each trusted proxy appended the address it got the request from.
  std::string_view list = *forwardedFor;
  std::optional<IpAddress> leftmost;
  while (!list.empty()) {
    const size_t comma = list.rfind(',');
    const std::string_view entry = TrimBlanks(comma == std::string_view::npos ? list : list.substr(comma + 1));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(0, comma);
    // Empty items from "a,,b" or a trailing comma are skipped rather than counted as malformed.
    if (entry.empty()) continue;
    const std::optional<IpAddress> address = ParseEntry(entry);
    if (!address) {
      client.malformed = true;
      return client;
    }
    if (!Trusts(*address)) {
      client.address = FormatIp(*address);
      client.forwarded = true;
      return client;
    }
    leftmost = address;
  }
  // An empty or all-comma header leaves no entry, so the peer's address stays in the result.
  if (!leftmost) {
    client.malformed = true;  // a header with no address at all
    return client;
  }
  client.address = FormatIp(*leftmost);
  client.forwarded = true;
  return client;
}

}  // namespace scoreserver
