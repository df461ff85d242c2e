// client_address.h: who a request really comes from when the server stands behind proxies.
//
// A proxy (nginx terminating TLS, a load balancer) connects to the server itself, so every
// request seems to come from the proxy's address. The proxies named with --trusted-proxy append
// the address they received the request from to X-Forwarded-For; for a connection from one of
// them (and only then) the client is the right-most address of that list that is not itself a
// trusted proxy. Anyone else may write anything into the header, so from anyone else it is
// ignored. Pure functions and an immutable list after start-up: any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreserver {

// An IPv4 or IPv6 address. IPv4 is held as its IPv4-mapped IPv6 form (::ffff:a.b.c.d), so that a
// client seen through a dual-stack socket matches an IPv4 range.
struct IpAddress {
  std::array<uint8_t, 16> bytes{};
  bool v4 = false;
  bool operator==(const IpAddress&) const = default;
};

// A plain address literal: "192.0.2.7", "2001:db8::1", "::ffff:192.0.2.7" (read as IPv4).
std::optional<IpAddress> ParseIp(std::string_view text);
// The one spelling of an address: dotted IPv4, or IPv6 as inet_ntop writes it.
std::string FormatIp(const IpAddress& address);

// ADDR or ADDR/BITS (0..32 for IPv4, 0..128 for IPv6).
struct AddressRange {
  IpAddress base;
  int bits = 0;  // leading bits that must match
  bool Contains(const IpAddress& address) const;
};

// The client of one request, as the log and the rate limit see it.
struct ClientOf {
  std::string address;     // the real client's address
  bool forwarded = false;  // taken from X-Forwarded-For: the peer is a trusted proxy
  bool malformed = false;  // a trusted proxy sent a header that is no list of addresses: the
                           // proxy's own address stands in
};

class TrustedProxies {
 public:
  // Adds ADDR or ADDR/BITS; false with a one-line `error` when it is neither, or when it has
  // bits set beyond BITS (10.0.0.1/8 is a typing slip for 10.0.0.0/8 or 10.0.0.1).
  bool Add(std::string_view text, std::string& error);
  bool empty() const { return ranges_.empty(); }
  bool Trusts(const IpAddress& address) const;

  // The client behind a connection from `peer` (as accepted: inet_ntop's text) that sent the
  // X-Forwarded-For value `forwardedFor` (nullptr: no such header). From a peer that is not
  // trusted, the peer itself. From a trusted one: the right-most listed address that is not
  // trusted; the left-most when all are; the peer when the header is missing, or when an entry
  // read on the way is no address (then `malformed`). Entries may be written "ADDR",
  // "IPV4:PORT", "[IPV6]" or "[IPV6]:PORT"; empty list elements are skipped.
  ClientOf Resolve(const std::string& peer, const std::string* forwardedFor) const;

 private:
  std::vector<AddressRange> ranges_;
};

}  // namespace scoreserver
