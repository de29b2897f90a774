#pragma once
// Hosts of the WHATWG URL Standard: parsing and serialisation.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "result/result.h"
#include "url/parse_error.h"

namespace oru::url {

enum class HostKind { Domain, IPv4, IPv6, Opaque, Empty };

struct Host {
  HostKind kind = HostKind::Empty;
  std::string text;                   // Domain and Opaque: the ASCII host; otherwise empty
  std::uint32_t ipv4 = 0;             // IPv4 only
  std::array<std::uint16_t, 8> ipv6{};  // IPv6 only: the eight pieces

  friend bool operator==(const Host&, const Host&) = default;
};

// The host serializer: a domain or opaque host as is, IPv4 dotted decimal,
// IPv6 compressed in square brackets, the empty host as "".
std::string serialize_host(const Host& host);

// The host, or the validation error that made the host parser fail.
using HostResult = Result<Host, ParseError>;

// The host parser. `input` is valid UTF-8; `is_opaque` is true for URLs
// whose scheme is not special.
HostResult parse_host(std::string_view input, bool is_opaque);

// The standard's domain to ASCII with beStrict false, as the URL test data in this tree has
// it: ASCII input is only lower-cased (its "xn--" labels are not decoded and checked), other
// input goes through UTS #46 (ICU); an empty result or one with a forbidden domain code point
// fails. `domain` is valid UTF-8. None on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace oru::url
