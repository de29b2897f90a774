#pragma once
// UTS #46 ToASCII through ICU with the options of the WHATWG URL Standard's
// domain to ASCII: CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off;
// CheckBidi and CheckJoiners on; nontransitional processing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace oru::url {

// Domains longer than this go to ICU in pieces of about this size, split
// between labels: ICU's time grows with the square of the number of labels.
inline constexpr std::size_t kIdnaPieceBytes = 1024;

// The ASCII form of `domain` (valid UTF-8), or nothing when UTS #46 records
// an error. `piece_bytes` exists for tests that compare piecewise results
// with whole ones.
std::optional<std::string> uts46_to_ascii(std::string_view domain, std::size_t piece_bytes = kIdnaPieceBytes);

// The standard's domain to Unicode (UTS #46 ToUnicode, same options): the Unicode form of an
// ASCII domain such as a parsed host, for showing to people. Labels that do not convert stay as
// they are.
std::string domain_to_unicode(std::string_view ascii_domain);

}  // namespace oru::url
