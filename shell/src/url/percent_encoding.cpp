/*
 * Encodes bytes as "%XX" according to a chosen set, and decodes them again. The sets' rules are
 * evaluated at compile time into a lookup table, which in_encode_set reads. Both percent_encode
 * and the URL parser go through append_percent_encoded, so they agree on every byte.
 */
#include "url/percent_encoding.h"

#include <array>

#include "url/ascii.h"

namespace oru::url {

namespace {

// The cases run from the largest set down: Component falls through Userinfo and Path to Query,
// each adding its own characters. The last three sets stand alone, so the order of the first four
// must be kept.
constexpr bool encodes(unsigned char b, EncodeSet set) {
  if (b < 0x20 || b > 0x7E) return true;
  switch (set) {
    case EncodeSet::Component:
      if (b == '$' || b == '%' || b == '&' || b == '+' || b == ',') return true;
      [[fallthrough]];
    case EncodeSet::Userinfo:
      if (b == '/' || b == ':' || b == ';' || b == '=' || b == '@' || (b >= '[' && b <= ']') || b == '|') return true;
      [[fallthrough]];
    case EncodeSet::Path:
      if (b == '?' || b == '^' || b == '`' || b == '{' || b == '}') return true;
      [[fallthrough]];
    case EncodeSet::Query:
      return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
    case EncodeSet::SpecialQuery:
      return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>' || b == '\'';
    case EncodeSet::Fragment:
      return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::C0Control:
      return false;
  }
  return true;
}

// Relies on Component being the last enumerator; a set declared after it would have no row in the
// table.
constexpr int kSetCount = static_cast<int>(EncodeSet::Component) + 1;

// One row of 256 answers a set: the parser asks for every byte it copies.
constexpr auto kEncodes = [] {
  std::array<std::array<bool, 256>, kSetCount> table{};
  for (int set = 0; set < kSetCount; ++set) {
    for (int b = 0; b < 256; ++b) table[set][b] = encodes(static_cast<unsigned char>(b), static_cast<EncodeSet>(set));
  }
  return table;
}();

}  // namespace

bool in_encode_set(unsigned char b, EncodeSet set) { return kEncodes[static_cast<int>(set)][b]; }

void append_percent_encoded(std::string& out, unsigned char b, EncodeSet set) {
  if (!in_encode_set(b, set)) {
    out += static_cast<char>(b);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  // High half first: 0xE9 becomes "%E9".
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

std::string percent_encode(std::string_view utf8, EncodeSet set) {
  std::string out;
  out.reserve(utf8.size());
  for (const char ch : utf8) append_percent_encoded(out, static_cast<unsigned char>(ch), set);
  return out;
}

std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size() && is_hex_digit(in[i + 1]) && is_hex_digit(in[i + 2])) {
      out += static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2]));
      // Skipping both digits keeps decoded output from being decoded again: "%2541" gives "%41",
      // not "A".
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

}  // namespace oru::url
