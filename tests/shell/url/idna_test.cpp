#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "url/idna.h"
#include "../support/text_cases.h"

namespace oru::url {
namespace {

constexpr std::string_view kValidAnywhere[] = {
    "a", "ab", "a1", "", "xn--zca", "\xC3\x9F", "\xC3\xA9", "B\xC3\xBC" "cher",
    "a\xE0\xA5\x8D\xE2\x80\x8D" "b",  // virama + ZWJ: an allowed joiner
    "a\xEF\xBC\x8E" "b",              // fullwidth full stop: a label separator after mapping
};
// Valid alone, but break the Bidi rule once any label of the domain is right-to-left.
constexpr std::string_view kLeftToRightOnly[] = {"0a", "1", "-x", "x-"};
constexpr std::string_view kRightToLeft[] = {
    "\xD7\x90",          // Hebrew alef (R)
    "xn--4db",           // the same, in Punycode
    "\xD8\xA7\xD8\xA8",  // Arabic alef, beh (AL)
    "\xD7\x90" "1",      // R then EN
};
constexpr std::string_view kInvalid[] = {
    "xn--a",              // invalid Punycode
    "a\xD7\x90",          // L then R
    "a\xE2\x80\x8D" "b",  // ZWJ without virama
    "\xCC\x80" "a",       // leading combining mark
    "\xEF\xBF\xBD",       // U+FFFD
};

std::string_view pick_label(std::mt19937& random) {
  const unsigned group = random() % 100;
  if (group < 50) return kValidAnywhere[random() % std::size(kValidAnywhere)];
  if (group < 70) return kLeftToRightOnly[random() % std::size(kLeftToRightOnly)];
  if (group < 95) return kRightToLeft[random() % std::size(kRightToLeft)];
  return kInvalid[random() % std::size(kInvalid)];
}

// Long domains go to ICU in pieces; the result must be what the whole domain
// gives, including the Bidi rule that ties all labels of a right-to-left domain.
TEST(Uts46ToAscii, PiecewiseConversionMatchesWholeConversion) {
  constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
  std::mt19937 random(2024);
  int valid = 0;
  int failing_only_together = 0;
  for (int n = 0; n < 3000; ++n) {
    std::vector<std::string_view> labels(1 + random() % 12);
    std::string domain;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      labels[i] = pick_label(random);
      domain += (i > 0 ? "." : "") + std::string(labels[i]);
    }
    const auto whole = uts46_to_ascii(domain, kWhole);
    for (const std::size_t piece_bytes : {std::size_t{1}, std::size_t{8}, std::size_t{20}}) {
      ASSERT_EQ(uts46_to_ascii(domain, piece_bytes), whole) << domain << " in pieces of " << piece_bytes;
    }
    bool each_label_valid = true;
    for (const std::string_view label : labels) each_label_valid = each_label_valid && uts46_to_ascii(label, kWhole);
    valid += whole.has_value();
    failing_only_together += !whole && each_label_valid;
  }
  EXPECT_GT(valid, 300);
  EXPECT_GT(failing_only_together, 300) << "too few domains exercise the Bidi rule across labels";
}

}  // namespace
}  // namespace oru::url

TEST(DomainToUnicode, ShowsPunycodeLabelsInTheirUnicodeForm) {
  oru::test_support::expect_each(oru::url::domain_to_unicode, {
    {"example.com", "example.com"},
    {"xn--80akrpa.com", "\xD0\xB0\xD0\xBF\xD0\xBF\xD0\xBB\xD0\xB5.com"},  // аппле.com
    {"xn--d1acpjx3f.xn--p1ai", "\xD1\x8F\xD0\xBD\xD0\xB4\xD0\xB5\xD0\xBA\xD1\x81.\xD1\x80\xD1\x84"},  // яндекс.рф
    {"xn--zz.com", "xn--zz.com"},  // not valid Punycode: shown as it is
    {"", ""},
  });
}
