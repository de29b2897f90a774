/*
 * Checks how a start request's payload is built and taken apart again. The current form puts a NUL
 * before each argument; the legacy form uses '|' and ends at the first NUL, and the tag alone
 * decides which applies. Text that is not valid UTF-8 or UTF-16 is repaired with replacement
 * characters instead of failing the request, while an unknown tag gives no result at all.
 */
#include "instance_guard/request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace oru::instance_guard {
namespace {

using namespace std::string_literals;
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct DecodeCase {
  const char* name;
  std::uint64_t tag;
  std::string payload;
  ForwardedStart expected;
};

class DecodeRequest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRequest, GivesDirectoryThenArguments) {
  const DecodeCase& c = GetParam();
  const std::optional<ForwardedStart> decoded = decode_request(c.tag, c.payload);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->working_directory, c.expected.working_directory);
  EXPECT_EQ(decoded->arguments, c.expected.arguments);
}

// N separators give N arguments, so empty fields survive: "d\0\0x\0" has three and yields "", "x"
// and "". A payload without a separator is all directory. The cut-off sequence E2 82 becomes one
// replacement character and leaves the '|' after it in force, while the encoded surrogate ED A0 80
// becomes three, one per byte. Rows with NULs need the s suffix, or the string would stop at the
// first.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRequest,
    testing::Values(
        DecodeCase{"nul_separated", kForwardTag, "C:\\dir\0C:\\prog.exe\0file.txt"s,
                   {"C:\\dir", {"C:\\prog.exe", "file.txt"}}},
        DecodeCase{"legacy_pipe_separated_gives_the_same", kLegacyForwardTag, "C:\\dir|C:\\prog.exe|file.txt",
                   {"C:\\dir", {"C:\\prog.exe", "file.txt"}}},
        DecodeCase{"empty_payload", kForwardTag, "", {"", {}}},
        DecodeCase{"legacy_empty_payload", kLegacyForwardTag, "", {"", {}}},
        DecodeCase{"directory_only", kForwardTag, "/home/u", {"/home/u", {}}},
        DecodeCase{"empty_directory", kForwardTag, "\0/usr/bin/ludora"s, {"", {"/usr/bin/ludora"}}},
        DecodeCase{"empty_fields_kept", kForwardTag, "d\0\0x\0"s, {"d", {"", "x", ""}}},
        DecodeCase{"legacy_empty_fields_kept", kLegacyForwardTag, "|a||", {"", {"a", "", ""}}},
        DecodeCase{"pipe_is_text_under_the_current_tag", kForwardTag, "a|b\0c|d"s, {"a|b", {"c|d"}}},
        DecodeCase{"legacy_ends_at_first_nul", kLegacyForwardTag, "d|a\0|ignored"s, {"d", {"a"}}},
        DecodeCase{"legacy_nul_first", kLegacyForwardTag, "\0d|a"s, {"", {}}},
        DecodeCase{"invalid_utf8_replaced", kForwardTag, "\xFF\0a\xC3"s, {kReplacement, {"a" + kReplacement}}},
        DecodeCase{"truncated_sequence_does_not_swallow_separator", kLegacyForwardTag, "\xE2\x82|x",
                   {kReplacement, {"x"}}},
        DecodeCase{"surrogate_encoded_in_utf8_replaced", kForwardTag, "\xED\xA0\x80"s,
                   {kReplacement + kReplacement + kReplacement, {}}},
        DecodeCase{"non_ascii_kept", kForwardTag, "/дом\0Привет\0日本語"s, {"/дом", {"Привет", "日本語"}}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(DecodeRequestTags, UnknownTagsGiveNothing) {
  // The value 2^32 + kForwardTag equals the known tag in its low 32 bits, so it would be accepted
  // if the tag were narrowed on the way.
  for (const std::uint64_t tag : {std::uint64_t{0}, std::uint64_t{1541}, std::uint64_t{1544},
                                  (std::uint64_t{1} << 32) + kForwardTag, std::numeric_limits<std::uint64_t>::max()}) {
    EXPECT_FALSE(decode_request(tag, "d\0a"s).has_value()) << tag;
    EXPECT_FALSE(decode_request(tag, "").has_value()) << tag;
  }
}

struct BuildCase {
  const char* name;
  std::string cwd;
  std::vector<std::string> args;
  std::string payload;
};

class BuildPayload : public testing::TestWithParam<BuildCase> {};

TEST_P(BuildPayload, PutsNulBeforeEachArgumentAndDecodesBack) {
  const BuildCase& c = GetParam();
  const std::string payload = build_forward_payload(c.cwd, c.args);
  EXPECT_EQ(payload, c.payload);
  // Decoding back works for these rows because their text is valid UTF-8 and holds no NUL; a NUL
  // inside an argument would split it in two.
  EXPECT_EQ(decode_request(kForwardTag, payload), (ForwardedStart{c.cwd, c.args}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildPayload,
    testing::Values(BuildCase{"nothing", "", {}, ""}, BuildCase{"directory_only", "/tmp", {}, "/tmp"},
                    BuildCase{"no_directory", "", {"prog"}, "\0prog"s},
                    BuildCase{"arguments", "/w", {"prog", "", "Привет"}, "/w\0prog\0\0Привет"s}),
    [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(BuildPayloadUtf16, ConvertsAndReplacesUnpairedSurrogates) {
  const std::u16string lone_high(1, char16_t{0xD800});
  const std::u16string lone_low(1, char16_t{0xDC00});
  // A low surrogate followed by a high one is no pair, so the last argument gives two replacement
  // characters, while the proper pair for U+1F600 becomes four UTF-8 bytes.
  const std::string payload = build_forward_payload(
      u"C:\\Пути", {u"prog.exe", u"a" + lone_high + u"b", lone_low, u"\U0001F600", lone_low + lone_high});
  EXPECT_EQ(payload, "C:\\Пути\0prog.exe\0a"s + kReplacement + "b\0"s + kReplacement + "\0\xF0\x9F\x98\x80\0"s +
                         kReplacement + kReplacement);
}

}  // namespace
}  // namespace oru::instance_guard
