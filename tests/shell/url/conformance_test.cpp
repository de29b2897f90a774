// The web-platform-tests URL data: urltestdata.json (the parser), toascii.json and
// IdnaTestV2.json (hosts through domain to ASCII) and percent-encoding.json. Every entry,
// every component.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <filesystem>
#include <iostream>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "text/utf8.h"
#include "url/json_text.h"
#include "url/origin.h"
#include "url/url.h"

namespace oru::url {
namespace {

const std::filesystem::path kDataDir = ORU_WPT_URL_DIR;

// The file's entries (objects; the strings between them are comments), or
// nothing when the file cannot be read.
std::optional<std::vector<nlohmann::json>> load_entries(const std::string& name) {
  std::ifstream file(kDataDir / name, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  const nlohmann::json all = nlohmann::json::parse(replace_lone_surrogate_escapes(text.str()), nullptr, false);
  std::vector<nlohmann::json> entries;
  if (!all.is_array()) return entries;
  for (const nlohmann::json& entry : all) {
    if (entry.is_object()) entries.push_back(entry);
  }
  return entries;
}

// Which Unicode data ICU's UTS #46 mapping follows: entries written for a
// newer version can fail for that reason alone.
std::string icu_versions() {
  UVersionInfo unicode;
  u_getUnicodeVersion(unicode);
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(unicode, text);
  return std::string("ICU ") + U_ICU_VERSION + ", Unicode " + text;
}

// Whether UTS #46 revision 33 (Unicode 16.0) changed the IDNA handling of the code point:
// U+180E, U+206B, the Hangul fillers, the Khmer inherent vowels and the musical formatting
// symbols became ignored; U+04C0, U+2132, U+2183, U+2F868 and the Georgian capitals U+10A0
// to U+10C5 mapped; U+1E9E maps to U+00DF.
bool idna_changed_in_unicode_16(char32_t c) {
  return c == 0x180E || c == 0x206B || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 ||
         c == 0x17B4 || c == 0x17B5 || (c >= 0x1D173 && c <= 0x1D17A) || c == 0x04C0 || c == 0x2183 ||
         c == 0x2F868 || c == 0x2132 || (c >= 0x10A0 && c <= 0x10C5) || c == 0x1E9E;
}

// Whether the entry needs newer Unicode data than ICU's: a code point that ICU's version
// does not know, or one whose handling changed after it. Only such an entry may differ.
bool needs_newer_idna_data(std::string_view input) {
  UVersionInfo unicode;
  u_getUnicodeVersion(unicode);
  const std::string valid = text::utf8_sanitize(input);
  for (std::size_t pos = 0; pos < valid.size();) {
    const char32_t c = text::next_code_point(valid, pos);
    if (!u_isdefined(static_cast<UChar32>(c)) || (unicode[0] < 16 && idna_changed_in_unicode_16(c))) return true;
  }
  return false;
}

std::string describe(const nlohmann::json& entry) { return entry.dump(-1, ' ', true); }

// The host data's harness percent-encodes the code points that would end the host, so that
// they reach the host parser.
std::string encode_host_ending_code_points(std::string_view input) {
  std::string out;
  for (const char c : input) {
    if (std::string_view(":/?#\\").find(c) == std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += "0123456789ABCDEF"[static_cast<unsigned char>(c) >> 4];
      out += "0123456789ABCDEF"[static_cast<unsigned char>(c) & 15];
    }
  }
  return out;
}

// Parses the entry's input against its base, if it has one; a base that
// fails makes the whole parse fail, as `new URL(input, base)` does.
ParseResult parse_entry(const nlohmann::json& entry) {
  const std::string& input = entry.at("input").get_ref<const std::string&>();
  if (!entry.contains("base") || entry["base"].is_null()) return parse(input);
  ParseResult base = parse(entry["base"].get_ref<const std::string&>());
  if (!base) return base;
  return parse(input, &*base);
}

// A clone of the repository alone runs every entry: nothing is read from beside it.
TEST(UrlTestData, DataLivesInsideTheRepository) {
  const auto inside = std::filesystem::weakly_canonical(kDataDir).lexically_relative(
      std::filesystem::weakly_canonical(ORU_SOURCE_DIR));
  ASSERT_FALSE(inside.empty()) << kDataDir;
  EXPECT_NE(*inside.begin(), "..") << kDataDir << " is outside " << ORU_SOURCE_DIR;
}

TEST(UrlTestData, EveryEntryParsesAsExpected) {
  const auto entries = load_entries("urltestdata.json");
  ASSERT_TRUE(entries) << "no web-platform-tests URL data at " << kDataDir;
  ASSERT_GT(entries->size(), 800u) << "urltestdata.json did not read as expected";

  std::size_t passed = 0;
  for (const nlohmann::json& entry : *entries) {
    SCOPED_TRACE(describe(entry));
    const ParseResult result = parse_entry(entry);
    if (entry.value("failure", false)) {
      EXPECT_FALSE(result) << "parsed as " << (result ? href(*result) : "");
      passed += !result;
      continue;
    }
    if (!result) {
      ADD_FAILURE() << "failed with " << error_name(result.error());
      continue;
    }
    const Url& u = *result;
    const std::pair<const char*, std::string> components[] = {
        {"href", href(u)},         {"protocol", protocol(u)}, {"username", username(u)},
        {"password", password(u)}, {"host", host(u)},         {"hostname", hostname(u)},
        {"port", port(u)},         {"pathname", pathname(u)}, {"search", search(u)},
        {"hash", hash(u)},         {"origin", serialize_origin(origin(u))},
    };
    bool all_match = true;
    for (const auto& [name, actual] : components) {
      if (!entry.contains(name)) continue;  // "origin" is left out where the standard leaves it open (file)
      const std::string expected = entry[name].get<std::string>();
      EXPECT_EQ(actual, expected) << name;
      all_match = all_match && actual == expected;
    }
    passed += all_match;
  }
  std::cout << "urltestdata.json: " << passed << " of " << entries->size() << " entries pass\n";
}

TEST(UrlTestData, SerializedResultsParseBackToThemselves) {
  const auto entries = load_entries("urltestdata.json");
  ASSERT_TRUE(entries) << "no web-platform-tests URL data at " << kDataDir;
  for (const nlohmann::json& entry : *entries) {
    const ParseResult result = parse_entry(entry);
    if (!result) continue;
    const std::string serialized = href(*result);
    const ParseResult again = parse(serialized);
    ASSERT_TRUE(again) << serialized << " failed with " << error_name(again.error());
    EXPECT_EQ(href(*again), serialized);
    EXPECT_EQ(*again, *result) << serialized;
  }
}

// Host data, read as the data's own harnesses do: the entry's input as the host of
// https://INPUT/x, where a null output means the URL fails. toascii.json is written for
// the URL Standard, IdnaTestV2.json is generated from Unicode's IDNA conformance data.
struct HostDataFile {
  const char* name;
  const char* test_name;
  std::size_t at_least;  // entries, to catch a file that did not read as expected
};

class HostData : public testing::TestWithParam<HostDataFile> {};

TEST_P(HostData, EveryEntryParsesAsExpected) {
  const HostDataFile file = GetParam();
  const auto entries = load_entries(file.name);
  ASSERT_TRUE(entries) << "no web-platform-tests URL data at " << kDataDir;
  ASSERT_GT(entries->size(), file.at_least) << file.name << " did not read as expected";

  std::size_t passed = 0;
  std::vector<std::string> newer_data;
  for (const nlohmann::json& entry : *entries) {
    const std::string& input = entry.at("input").get_ref<const std::string&>();
    if (input.empty()) continue;  // the empty host cannot be written as a URL
    // What the host parser and domain to ASCII answer, against what the entry expects.
    const std::optional<std::string> expected =
        entry["output"].is_null() ? std::nullopt : std::optional(entry["output"].get<std::string>());
    const ParseResult result = parse("https://" + encode_host_ending_code_points(input) + "/x");
    const std::optional<std::string> ascii = domain_to_ascii(input);
    const bool met = ascii == expected && (expected ? result && href(*result) == "https://" + *expected + "/x" &&
                                                          hostname(*result) == *expected
                                                    : !result);
    if (met) {
      ++passed;
    } else if (needs_newer_idna_data(input)) {
      newer_data.push_back(describe(entry));  // ICU answers it by its older data
    } else {
      ADD_FAILURE() << describe(entry) << ": domain to ASCII gave " << ascii.value_or("failure") << ", the URL "
                    << (result ? href(*result) : "failed with " + std::string(error_name(result.error())));
    }
  }
  std::cout << file.name << ": " << passed << " of " << entries->size() << " entries pass with " << icu_versions()
            << "; " << newer_data.size() << " need newer Unicode data than ICU's:\n";
  for (const auto& entry : newer_data) std::cout << "  " << entry << '\n';
}

INSTANTIATE_TEST_SUITE_P(WebPlatformTests, HostData,
                         testing::Values(HostDataFile{"toascii.json", "ToAscii", 80},
                                         HostDataFile{"IdnaTestV2.json", "IdnaTestV2", 2500}),
                         [](const testing::TestParamInfo<HostDataFile>& info) { return info.param.test_name; });

// percent-encoding.json: the input in the query of a special URL is percent-encoded as its
// UTF-8 column says (the other encodings do not apply to the URL parser without a document).
TEST(PercentEncodingData, EveryEntryEncodesAsUtf8Says) {
  const auto entries = load_entries("percent-encoding.json");
  ASSERT_TRUE(entries) << "no web-platform-tests URL data at " << kDataDir;
  ASSERT_GE(entries->size(), 4u) << "percent-encoding.json did not read as expected";
  for (const nlohmann::json& entry : *entries) {
    SCOPED_TRACE(describe(entry));
    const std::string& input = entry.at("input").get_ref<const std::string&>();
    const std::string& expected = entry.at("output").at("utf-8").get_ref<const std::string&>();
    const ParseResult result = parse("https://doesnotmatter.invalid/?" + input);
    ASSERT_TRUE(result) << "failed with " << error_name(result.error());
    EXPECT_EQ(search(*result), "?" + expected);
  }
}

}  // namespace
}  // namespace oru::url
