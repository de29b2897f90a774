#pragma once
// Percent-encoding and -decoding as the WHATWG URL Standard defines them.
#include <string>
#include <string_view>

namespace oru::url {

// The standard's percent-encode sets, each a superset of the one before it
// (except that Fragment and Query differ in '`' and '#').
enum class EncodeSet {
  C0Control,     // C0 controls and everything above U+007E
  Fragment,      // C0Control + space " < > `
  Query,         // C0Control + space " # < >
  SpecialQuery,  // Query + '
  Path,          // Query + ? ^ ` { }
  Userinfo,      // Path + / : ; = @ [ \ ] |
  Component,     // Userinfo + $ % & + ,
};

// Whether `byte` (a byte of UTF-8 text) is percent-encoded under `set`.
// Every byte above 0x7F is, in every set.
bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `byte`, percent-encoded if it is in `set`.
void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);

// UTF-8 percent-encodes valid UTF-8 text; ASCII text outside `set` is copied.
std::string percent_encode(std::string_view utf8, EncodeSet set);

// The standard's percent-decode: every "%" followed by two hex digits becomes
// that byte; everything else, including a "%" without two hex digits, is kept.
// The result is bytes and need not be valid UTF-8.
std::string percent_decode(std::string_view input);

}  // namespace oru::url
