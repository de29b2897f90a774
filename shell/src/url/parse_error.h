#pragma once
#include <string_view>

namespace oru::url {

// The validation errors of the WHATWG URL Standard that make parsing fail.
enum class ParseError {
  DomainToAscii,
  HostInvalidCodePoint,
  IPv4TooManyParts,
  IPv4NonNumericPart,
  IPv4OutOfRangePart,
  IPv6Unclosed,
  IPv6InvalidCompression,
  IPv6TooManyPieces,
  IPv6MultipleCompression,
  IPv6InvalidCodePoint,
  IPv6TooFewPieces,
  IPv4InIPv6TooManyPieces,
  IPv4InIPv6InvalidCodePoint,
  IPv4InIPv6OutOfRangePart,
  IPv4InIPv6TooFewParts,
  MissingSchemeNonRelativeUrl,
  HostMissing,
  PortOutOfRange,
  PortInvalid,
};

// The error's name as the standard spells it, e.g. "port-out-of-range".
std::string_view error_name(ParseError error);

}  // namespace oru::url
