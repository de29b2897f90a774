#pragma once
// Invisible formatting characters that make a text read as another: the bidirectional marks,
// embeddings, overrides and isolates (an ".exe" shown as ".txt", a sender's name turned round),
// the zero-width space and the byte-order mark. Texts that a page hands to the desktop drop them.

namespace oru::text {

constexpr bool is_invisible_mark(char32_t c) {
  return c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace oru::text
