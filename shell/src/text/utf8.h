#pragma once
// UTF-8 helpers shared by the URL parser, the content store and the instance guard.
#include <cstdint>
#include <string>
#include <string_view>

namespace oru::text {

// Decodes bytes as UTF-8 the way the WHATWG Encoding Standard does: every
// maximal invalid subsequence becomes one U+FFFD. The result is valid UTF-8.
std::string utf8_sanitize(std::string_view bytes);

// Converts UTF-16 to UTF-8; each unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// Appends the UTF-8 form of one scalar value.
void append_utf8(std::string& out, char32_t code_point);

// Reads one code point from valid UTF-8 at `pos`, advancing it.
// Input must be valid UTF-8 (for example the output of utf8_sanitize).
char32_t next_code_point(std::string_view valid_utf8, std::size_t& pos);

}  // namespace oru::text
