// The web-platform-tests URL data: urltestdata.json (the parser) and
// toascii.json (hosts through domain to ASCII). Every entry, every component.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <filesystem>
#include <iostream>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "text/utf8.h"
#include "url/inspect/json_text.h"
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

// UTS #46 revision 33 (Unicode 16.0) changed the IDNA mapping of these code points:
// U+180E and U+206B became ignored, U+04C0, U+2183 and U+2F868 mapped, and U+1E9E maps
// to U+00DF. An ICU with older Unicode data answers them the old way.
bool needs_unicode_16_idna(std::string_view input) {
  UVersionInfo unicode;
  u_getUnicodeVersion(unicode);
  if (unicode[0] >= 16) return false;
  for (const char32_t changed : {U'\u180E', U'\u206B', U'\u04C0', U'\u2183', U'\U0002F868', U'\u1E9E'}) {
    std::string utf8;
    text::append_utf8(utf8, changed);
    if (input.find(utf8) != std::string_view::npos) return true;
  }
  return false;
}

std::string describe(const nlohmann::json& entry) { return entry.dump(-1, ' ', true); }

// Parses the entry's input against its base, if it has one; a base that
// fails makes the whole parse fail, as `new URL(input, base)` does.
ParseResult parse_entry(const nlohmann::json& entry) {
  const std::string& input = entry.at("input").get_ref<const std::string&>();
  if (!entry.contains("base") || entry["base"].is_null()) return parse(input);
  ParseResult base = parse(entry["base"].get_ref<const std::string&>());
  if (!base) return base;
  return parse(input, &*base.url);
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
      EXPECT_FALSE(result) << "parsed as " << (result ? href(*result.url) : "");
      passed += !result;
      continue;
    }
    if (!result) {
      ADD_FAILURE() << "failed with " << error_name(result.error);
      continue;
    }
    const Url& u = *result.url;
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
    const std::string serialized = href(*result.url);
    const ParseResult again = parse(serialized);
    ASSERT_TRUE(again) << serialized << " failed with " << error_name(again.error);
    EXPECT_EQ(href(*again.url), serialized);
    EXPECT_EQ(*again.url, *result.url) << serialized;
  }
}

// As the data's own harness does: the entry's input as the host of https://INPUT/x.
TEST(ToAsciiData, EveryEntryParsesAsExpected) {
  const auto entries = load_entries("toascii.json");
  ASSERT_TRUE(entries) << "no web-platform-tests URL data at " << kDataDir;
  ASSERT_GT(entries->size(), 80u) << "toascii.json did not read as expected";

  std::size_t passed = 0;
  std::vector<std::string> newer_data;
  for (const nlohmann::json& entry : *entries) {
    SCOPED_TRACE(describe(entry));
    const std::string& input = entry.at("input").get_ref<const std::string&>();
    if (needs_unicode_16_idna(input)) {
      newer_data.push_back(describe(entry));
      continue;
    }
    const ParseResult result = parse("https://" + input + "/x");
    if (entry["output"].is_null()) {
      EXPECT_FALSE(result) << "parsed as " << (result ? href(*result.url) : "");
      EXPECT_EQ(domain_to_ascii(input), std::nullopt);
      passed += !result;
      continue;
    }
    const std::string expected = entry["output"].get<std::string>();
    EXPECT_EQ(domain_to_ascii(input), expected);
    if (!result) {
      ADD_FAILURE() << "failed with " << error_name(result.error);
      continue;
    }
    EXPECT_EQ(host(*result.url), expected);
    EXPECT_EQ(hostname(*result.url), expected);
    EXPECT_EQ(pathname(*result.url), "/x");
    EXPECT_EQ(href(*result.url), "https://" + expected + "/x");
    passed += href(*result.url) == "https://" + expected + "/x" && domain_to_ascii(input) == expected;
  }
  std::cout << "toascii.json: " << passed << " of " << entries->size() << " entries pass with " << icu_versions()
            << "; " << newer_data.size() << " need Unicode 16.0 IDNA data and were not checked:\n";
  for (const auto& entry : newer_data) std::cout << "  " << entry << '\n';
}

}  // namespace
}  // namespace oru::url
