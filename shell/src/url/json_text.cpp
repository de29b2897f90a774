/*
 * Rewrites JSON text so that each surrogate escape without its partner becomes the escape of
 * U+FFFD, in one pass from left to right.
 */
#include "url/json_text.h"

#include <optional>

#include "url/ascii.h"

namespace oru::url {
namespace {

// The code unit of a "\uXXXX" escape at `pos`, if there is one.
std::optional<unsigned> escape_at(std::string_view s, std::size_t pos) {
  if (pos + 6 > s.size() || s[pos] != '\\' || s[pos + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) {
    if (!is_hex_digit(s[i])) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(hex_value(s[i]));
  }
  return unit;
}

bool is_high_surrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string replace_lone_surrogate_escapes(std::string_view s) {
  std::string out;
  // A replacement is six characters, like the escape it replaces, so the length never changes.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i++];
      continue;
    }
    const std::optional<unsigned> unit = escape_at(s, i);
    if (!unit) {  // another escape, such as \\ or \": keep both characters
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    if (is_high_surrogate(*unit)) {
      const std::optional<unsigned> next = escape_at(s, i + 6);
      if (next && is_low_surrogate(*next)) {
        out.append(s.substr(i, 12));
        i += 12;
        continue;
      }
    }
    out.append(is_high_surrogate(*unit) || is_low_surrogate(*unit) ? "\\ufffd" : s.substr(i, 6));
    i += 6;
  }
  return out;
}

}  // namespace oru::url
