#include "url/idna.h"

#include <unicode/uidna.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace oru::url {
namespace {

const UIDNA* uts46() {
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  return instance;
}

// Errors ICU reports for checks that the standard's options turn off
// (CheckHyphens and VerifyDnsLength).
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct IcuResult {
  std::string ascii;
  std::uint32_t errors = 0;  // UIDNA_ERROR_ bits that count
  bool failed = false;       // ICU refused outright (for example a label too long for Punycode)
};

IcuResult icu_to_ascii(std::string_view name) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || name.size() > INT32_MAX / 4) return IcuResult{{}, 0, true};
  std::vector<char> out(name.size() * 2 + 64);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = uidna_nameToASCII_UTF8(idna, name.data(), static_cast<int32_t>(name.size()), out.data(),
                                                  static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && static_cast<std::size_t>(length) > out.size()) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return IcuResult{{}, 0, true};
    return IcuResult{std::string(out.data(), static_cast<std::size_t>(length)), info.errors & ~kIgnoredErrors, false};
  }
}

bool accepted(const IcuResult& r) { return !r.failed && r.errors == 0; }

// Pieces of `domain`, cut only at ASCII full stops (which end a label
// whatever surrounds them), each about `piece_bytes` long or one long label.
std::vector<std::string_view> split_into_pieces(std::string_view domain, std::size_t piece_bytes) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t last_dot = std::string_view::npos;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    if (domain[i] != '.') continue;
    if (i - start > piece_bytes && last_dot != std::string_view::npos && last_dot >= start) {
      pieces.push_back(domain.substr(start, last_dot - start));
      start = last_dot + 1;
    }
    last_dot = i;
  }
  if (domain.size() - start > piece_bytes && last_dot != std::string_view::npos && last_dot >= start) {
    pieces.push_back(domain.substr(start, last_dot - start));
    start = last_dot + 1;
  }
  pieces.push_back(domain.substr(start));
  return pieces;
}

}  // namespace

// Every UTS #46 step works label by label except one: under CheckBidi the
// Bidi rule applies to every label once any label of the domain is
// right-to-left. So each piece is converted alone, then probed: a piece is
// right-to-left if adding the left-to-right label "0a", which breaks the Bidi
// rule only in a right-to-left domain, makes it fail; and when some piece is,
// every other piece must also pass with a right-to-left label (Hebrew alef) added.
std::optional<std::string> uts46_to_ascii(std::string_view domain, std::size_t piece_bytes) {
  if (domain.size() <= piece_bytes) {
    IcuResult whole = icu_to_ascii(domain);
    if (!accepted(whole)) return std::nullopt;
    return std::move(whole.ascii);
  }
  const std::vector<std::string_view> pieces = split_into_pieces(domain, piece_bytes);
  std::string ascii;
  bool any_right_to_left = false;
  std::vector<std::string_view> left_to_right_pieces;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string piece(pieces[i]);
    IcuResult converted = icu_to_ascii(piece);
    if (!accepted(converted)) return std::nullopt;
    if (i > 0) ascii += '.';
    ascii += converted.ascii;
    const bool right_to_left = (icu_to_ascii(piece + ".0a").errors & UIDNA_ERROR_BIDI) != 0;
    any_right_to_left = any_right_to_left || right_to_left;
    if (!right_to_left) left_to_right_pieces.push_back(pieces[i]);
  }
  if (any_right_to_left) {
    for (const std::string_view piece : left_to_right_pieces) {
      if (!accepted(icu_to_ascii(std::string(piece) + ".\u05D0"))) return std::nullopt;
    }
  }
  return ascii;
}

std::string domain_to_unicode(std::string_view ascii_domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || ascii_domain.size() > INT32_MAX / 4) return std::string(ascii_domain);
  std::vector<char> out(ascii_domain.size() * 2 + 64);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = uidna_nameToUnicodeUTF8(idna, ascii_domain.data(), static_cast<int32_t>(ascii_domain.size()),
                                                   out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && static_cast<std::size_t>(length) > out.size()) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    // A domain whose labels do not all convert is shown as it is rather than half-converted.
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::string(ascii_domain);
    return std::string(out.data(), static_cast<std::size_t>(length));
  }
}

}  // namespace oru::url
