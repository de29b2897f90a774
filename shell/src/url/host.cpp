/*
 * Parses URL host text into a Host and writes a Host back as text. parse_host picks the path:
 * brackets lead to IPv6, an opaque host is checked and percent-encoded, and anything else is
 * decoded and converted to an ASCII domain, which becomes IPv4 if its last label looks like a
 * number. The first failure ends the parse and is returned as a ParseError. The parsers share no
 * state beyond their arguments.
 */
#include "url/host.h"

#include <vector>

#include "text/utf8.h"
#include "url/ascii.h"
#include "url/percent_encoding.h"

namespace oru::url {
namespace {

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

std::vector<std::string_view> split_on_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    // The end of the text counts as a dot, so the result has at least one part, possibly empty,
    // and callers may use back() unchecked.
    if (i == s.size() || s[i] == '.') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

struct IPv4Number {
  std::uint64_t value;  // saturated just above 2^32, enough to tell every range check apart
};

// The IPv4 number parser: decimal, "0x" hexadecimal or leading-zero octal.
std::optional<IPv4Number> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  // A bare "0x" has no digits left and counts as zero. A lone "0" never gets here empty, since the
  // octal branch needs two characters.
  if (s.empty()) return IPv4Number{0};
  constexpr std::uint64_t kSaturated = (std::uint64_t{1} << 32) + 1;
  std::uint64_t value = 0;
  for (const char c : s) {
    int digit = -1;
    if (radix == 16 && is_hex_digit(c)) digit = hex_value(c);
    if (radix == 10 && is_ascii_digit(c)) digit = c - '0';
    if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    if (digit < 0) return std::nullopt;
    value = value * radix + digit;
    // Clamping after every digit keeps the next multiplication, by 16 at most, well inside 64 bits
    // however long the number is.
    if (value > kSaturated) value = kSaturated;
  }
  return IPv4Number{value};
}

// True sends the host to parse_ipv4, which may still fail: in "a.09" the last label is all digits,
// though 9 is not octal, so the host is an error and not a domain. One trailing dot is ignored.
bool ends_in_a_number(std::string_view ascii) {
  std::vector<std::string_view> parts = split_on_dots(ascii);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  const std::string_view last = parts.back();
  if (last.empty()) return false;
  bool all_digits = true;
  for (const char c : last) all_digits = all_digits && is_ascii_digit(c);
  return all_digits || parse_ipv4_number(last).has_value();
}

HostResult parse_ipv4(std::string_view ascii) {
  std::vector<std::string_view> parts = split_on_dots(ascii);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return ParseError::IPv4TooManyParts;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<IPv4Number> n = parse_ipv4_number(part);
    if (!n) return ParseError::IPv4NonNumericPart;
    numbers.push_back(n->value);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return ParseError::IPv4OutOfRangePart;
  }
  // The last number fills all the bytes that the earlier ones leave. "1.2.3" has three numbers, so
  // the last must be below 2^16, and the address is 1.2.0.3.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return ParseError::IPv4OutOfRangePart;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  Host host;
  host.kind = HostKind::IPv4;
  host.ipv4 = static_cast<std::uint32_t>(address);
  return host;
}

// Fills the pieces from left to right and remembers in `compress` the index just after the "::".
// Pieces read after it are moved to the end once the input is used up.
HostResult parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t p = 0;
  // -1 marks the end of input; as bytes are read unsigned, none can equal it.
  const auto c = [&]() -> int { return p < in.size() ? static_cast<unsigned char>(in[p]) : -1; };
  if (c() == ':') {
    if (p + 1 >= in.size() || in[p + 1] != ':') return ParseError::IPv6InvalidCompression;
    p += 2;
    // The "::" itself takes one piece, left zero, so it stands for at least one.
    compress = ++piece_index;
  }
  while (c() != -1) {
    if (piece_index == 8) return ParseError::IPv6TooManyPieces;
    if (c() == ':') {
      if (compress != -1) return ParseError::IPv6MultipleCompression;
      ++p;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_hex_digit(c())) {
      value = value * 0x10 + hex_value(c());
      ++p;
      ++length;
    }
    if (c() == '.') {
      if (length == 0) return ParseError::IPv4InIPv6InvalidCodePoint;
      // The digits were read as hexadecimal; step back to read them again as decimal.
      p -= length;
      if (piece_index > 6) return ParseError::IPv4InIPv6TooManyPieces;
      int numbers_seen = 0;
      while (c() != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return ParseError::IPv4InIPv6InvalidCodePoint;
          }
        }
        if (!is_ascii_digit(c())) return ParseError::IPv4InIPv6InvalidCodePoint;
        while (is_ascii_digit(c())) {
          const int number = c() - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A leading zero is refused: "0" is a valid part, "01" is not.
            return ParseError::IPv4InIPv6InvalidCodePoint;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return ParseError::IPv4InIPv6OutOfRangePart;
          ++p;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return ParseError::IPv4InIPv6TooFewParts;
      break;
    }
    if (c() == ':') {
      ++p;
      // A single colon cannot end the address. "1::" passes because its second colon is still
      // unread here.
      if (c() == -1) return ParseError::IPv6InvalidCodePoint;
    } else if (c() != -1) {
      return ParseError::IPv6InvalidCodePoint;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // "1::2" leaves piece_index 3 and compress 2, so one swap moves the 2 from piece 2 to piece 7
  // and zeros fill the gap. Without "::" all eight pieces must be present.
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return ParseError::IPv6TooFewPieces;
  }
  Host host;
  host.kind = HostKind::IPv6;
  host.ipv6 = address;
  return host;
}

HostResult parse_opaque_host(std::string_view in) {
  for (const char ch : in) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(ch))) return ParseError::HostInvalidCodePoint;
  }
  Host host;
  host.text = percent_encode(in, EncodeSet::C0Control);
  host.kind = host.text.empty() ? HostKind::Empty : HostKind::Opaque;
  return host;
}

// The start and length of the longest run of two or more zero pieces, the
// first such run on a tie; length 0 when there is none.
std::pair<int, int> longest_zero_run(const std::array<std::uint16_t, 8>& pieces) {
  int best_start = -1, best_length = 1;
  int run_start = -1, run_length = 0;
  // The extra step at i = 8 closes a run that reaches the last piece.
  for (int i = 0; i <= 8; ++i) {
    if (i < 8 && pieces[i] == 0) {
      if (run_start == -1) run_start = i;
      ++run_length;
      continue;
    }
    if (run_length > best_length) {
      best_start = run_start;
      best_length = run_length;
    }
    run_start = -1;
    run_length = 0;
  }
  return best_start == -1 ? std::pair{-1, 0} : std::pair{best_start, best_length};
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto [compress, length] = longest_zero_run(pieces);
  std::string out;
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      // After an earlier piece its own ':' is already written, so one more completes the "::".
      out += i == 0 ? "::" : ":";
      i += length - 1;
      continue;
    }
    const unsigned v = pieces[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (v >> shift) & 0xF;
      // Leading zeros are dropped, but the last digit is always written, so 0x00a0 gives "a0" and
      // zero gives "0".
      if (digit != 0 || started || shift == 0) {
        out += kHex[digit];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out;
}

}  // namespace

std::string serialize_host(const Host& host) {
  switch (host.kind) {
    case HostKind::IPv4:
      return std::to_string(host.ipv4 >> 24) + '.' + std::to_string((host.ipv4 >> 16) & 0xFF) + '.' +
             std::to_string((host.ipv4 >> 8) & 0xFF) + '.' + std::to_string(host.ipv4 & 0xFF);
    case HostKind::IPv6:
      return '[' + serialize_ipv6(host.ipv6) + ']';
    case HostKind::Domain:
    case HostKind::Opaque:
    case HostKind::Empty:
      return host.text;
  }
  return host.text;
}

HostResult parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return ParseError::IPv6Unclosed;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (is_opaque) return parse_opaque_host(input);
  // Percent-decoding can yield bytes that are not UTF-8, and domain_to_ascii needs valid UTF-8, so
  // the repair comes between them.
  const std::string domain = text::utf8_sanitize(percent_decode(input));
  std::optional<std::string> ascii = domain_to_ascii(domain);
  if (!ascii) return ParseError::DomainToAscii;
  // The test runs on the converted name, so digits that UTS #46 maps to ASCII, such as full-width
  // ones, also count as IPv4.
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  Host host;
  host.kind = HostKind::Domain;
  host.text = std::move(*ascii);
  return host;
}

}  // namespace oru::url
