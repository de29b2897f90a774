/*
 * Drives the URL parser from text to a serialised href or a named error. Tables cover failures,
 * relative resolution, host normalising and path text; then random and megabyte-sized inputs test
 * the same path for round trips and limits. Most checks go through parse_to_href, which folds
 * success and failure into one string so that a table row can expect either. Tests that need the
 * error or the ParseResult itself call parse directly.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "url/url.h"
#include "../support/parsed_url.h"
#include "../support/text_cases.h"

namespace oru::url {
namespace {

// An empty base means no base: it is still parsed, but the failed result is not dereferenced. A
// non-empty base must be valid, because it is dereferenced without a check. Failures come back as
// "failure: " and the error name, so they can be compared like an href.
std::string parse_to_href(std::string_view input, std::string_view base = {}) {
  const ParseResult parsed_base = parse(base);
  const ParseResult result = parse(input, base.empty() ? nullptr : &*parsed_base);
  return result ? href(*result) : "failure: " + std::string(error_name(result.error()));
}

struct FailureCase {
  std::string_view input;
  std::string_view error;
};

TEST(Parse, FailuresCarryTheStandardsErrorName) {
  // The numeric rows sit at or past a limit. 4294967296 is 2^32, one more than an IPv4 address
  // holds. In 1.16777216 the last part fills the remaining three bytes, so 2^24 is one too many.
  // Port 70000 exceeds 65535, and the twenty-digit port would not even fit in 64 bits.
  const FailureCase cases[] = {
      {"ludora.example", "missing-scheme-non-relative-URL"},
      {"\xF0\x9F\x92\xA9", "missing-scheme-non-relative-URL"},
      {"", "missing-scheme-non-relative-URL"},
      {"https://exa%23mple.org", "domain-to-ASCII"},
      {"https://ex ample.org/", "domain-to-ASCII"},
      {"https://\xFF/", "domain-to-ASCII"},
      {"https://\xE2\x80\x8D.example/", "domain-to-ASCII"},
      {"foo://exa[mple.org", "host-invalid-code-point"},
      {"https://1.2.3.4.5/", "IPv4-too-many-parts"},
      {"https://test.42", "IPv4-non-numeric-part"},
      {"https://255.255.4000.1", "IPv4-out-of-range-part"},
      {"https://4294967296", "IPv4-out-of-range-part"},
      {"https://1.16777216", "IPv4-out-of-range-part"},
      {"https://[::1", "IPv6-unclosed"},
      {"https://[:1]", "IPv6-invalid-compression"},
      {"https://[1:2:3:4:5:6:7:8:9]", "IPv6-too-many-pieces"},
      {"https://[1::1::1]", "IPv6-multiple-compression"},
      {"https://[1:2:3!:4]", "IPv6-invalid-code-point"},
      {"https://[1:2:3:]", "IPv6-invalid-code-point"},
      {"https://[1:2:3]", "IPv6-too-few-pieces"},
      {"https://[1:1:1:1:1:1:1:127.0.0.1]", "IPv4-in-IPv6-too-many-pieces"},
      {"https://[ffff::.0.0.1]", "IPv4-in-IPv6-invalid-code-point"},
      {"https://[ffff::127.0.xyz.1]", "IPv4-in-IPv6-invalid-code-point"},
      {"https://[ffff::127.00.0.1]", "IPv4-in-IPv6-invalid-code-point"},
      {"https://[ffff::127.0.0.1.2]", "IPv4-in-IPv6-invalid-code-point"},
      {"https://[ffff::127.0.0.4000]", "IPv4-in-IPv6-out-of-range-part"},
      {"https://[ffff::127.0.0]", "IPv4-in-IPv6-too-few-parts"},
      {"https://#fragment", "host-missing"},
      {"https://:443", "host-missing"},
      {"https://user:pass@", "host-missing"},
      {"https://example.org:70000", "port-out-of-range"},
      {"https://example.org:99999999999999999999", "port-out-of-range"},
      {"https://example.org:7z", "port-invalid"},
  };
  for (const FailureCase& c : cases) {
    const ParseResult result = parse(c.input);
    // An unexpected success is reported with its href and skipped, so error() is not read from a
    // result that holds a URL and the remaining rows still run.
    if (result) {
      ADD_FAILURE() << c.input << " parsed as " << href(*result);
      continue;
    }
    EXPECT_EQ(error_name(result.error()), c.error) << c.input;
  }
}

TEST(Parse, MissingSchemeAgainstABaseWithAnOpaquePath) {
  const ParseResult base = parse("mailto:user@example.org");
  ASSERT_TRUE(base);
  // A base with an opaque path accepts only a fragment as relative input, so this gives the same
  // error as having no base. The "#f" row in the next test shows the accepted case.
  const ParseResult result = parse("\xF0\x9F\x92\xA9", &*base);
  ASSERT_FALSE(result);
  EXPECT_EQ(error_name(result.error()), "missing-scheme-non-relative-URL");
}

TEST(Parse, ResolvesAgainstABase) {
  struct Case {
    std::string_view input, base, expected;
  };
  const Case cases[] = {
      {"/games/../api/x", "https://ludora.example/", "https://ludora.example/api/x"},
      {"/games/%2e%2E/api/x", "https://ludora.example/", "https://ludora.example/api/x"},
      {"/%61pi/x", "https://ludora.example/", "https://ludora.example/%61pi/x"},
      {"\\example\\..\\demo/.\\", "https://example.com/", "https://example.com/demo/"},
      {"https:example.org", "https://example.com/", "https://example.com/example.org"},
      {"//other.example/p", "https://ludora.example/a/b", "https://other.example/p"},
      {"?q", "https://ludora.example/a/b?old#f", "https://ludora.example/a/b?q"},
      {"#f", "sc:opaque?query", "sc:opaque?query#f"},
      {"..", "file:///C:/demo", "file:///C:/"},
      {"/c:/path", "file:///d:/", "file:///c:/path"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_to_href(c.input, c.base), c.expected) << c.input << " against " << c.base;
}

TEST(Parse, ReadsInvalidUtf8AsReplacementCharacters) {
  // The cut-off sequence C3 becomes one replacement character. ED A0 80 would encode a surrogate,
  // which UTF-8 forbids, so each of its three bytes is replaced, giving three times %EF%BF%BD.
  EXPECT_EQ(parse_to_href("https://h/\xFF?\xC3#\xED\xA0\x80"), "https://h/%EF%BF%BD?%EF%BF%BD#%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(parse_to_href("https://h/\xC3\xA9"), "https://h/%C3%A9");
}

TEST(Parse, NormalisesHosts) {
  test_support::expect_each([](std::string_view input) { return parse_to_href(input); }, {
    {"https://LUDORA.Example:443/", "https://ludora.example/"},
    {"http://0x7f.1/", "http://127.0.0.1/"},
    {"http://0177.0.0.00001/", "http://127.0.0.1/"},
    {"http://4294967295/", "http://255.255.255.255/"},
    {"http://[0:0:0:0:0:ffff:7f00:1]/", "http://[::ffff:7f00:1]/"},
    {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
    {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
    {"http://[1:0:0:2:0:0:3:4]/", "http://[1::2:0:0:3:4]/"},
    {"http://fa\xC3\x9F.example/", "http://xn--fa-hia.example/"},
    {"http://xn--a.example/", "http://xn--a.example/"},
    {"http://exam%70le.org/", "http://example.org/"},
    {"sc://EXAMPLE.com/", "sc://EXAMPLE.com/"},
    {"sc://fa\xC3\x9F/", "sc://fa%C3%9F/"},
    {"file://LOCALHOST/x", "file:///x"},
    {"file://c:/x", "file:///c:/x"},
  });
}

TEST(PathText, IsTheSerialisedPathBeforeQueryAndFragment) {
  // The "/." before "//not-a-host/" is part of the result: without it the serialised URL would
  // read not-a-host as its host.
  test_support::expect_each([](std::string_view input) { return path_text(test_support::parsed(input)); }, {
    {"https://h:8080/a/b?q=/api/#/api/", "/a/b"},
    {"https://h", "/"},
    {"mailto:someone@example.org?subject=x", "someone@example.org"},
    {"blob:https://h/x?y#z", "https://h/x"},
    {"web+demo:/.//not-a-host/", "/.//not-a-host/"},
    {"file:///C:/x", "/C:/x"},
    {"sc:", ""},
    {"sc://host", ""},
  });
}

// Inputs built from the characters that steer the state machine: every one
// parses or fails cleanly, and what parses serialises to a text that parses
// back to the same URL.
TEST(Parse, GeneratedInputsRoundTrip) {
  static constexpr std::string_view kPieces[] = {
      "a", "Z", "0", "9", "x", "/", "\\", ":", "@", "[", "]", ".", "..", "%", "%2e", "%2E", "?", "#", " ", "\t",
      "0x", "ff", "::", "c:", "C|", "file:", "http:", "https://", "sc:", "blob:", "//", "localhost", "\xFF", "\xC3\xA9",
      "\xE2\x80\x8D", "\xEF\xBC\x8E", "%41", "%FF", "xn--", "1.2.3.4", "^", "|", "'", "`", "{", "<", "\"", "\x01",
  };
  // One base for each way of resolving: a special scheme, a file URL with a drive letter, another
  // scheme with a host, and an opaque path. All four must parse, as the loop dereferences them
  // unchecked.
  const ParseResult bases[] = {parse("https://ludora.example/a/b?c#d"), parse("file:///C:/dir/f"),
                               parse("sc://h/p"), parse("sc:opaque")};
  // The fixed seed repeats the same inputs on each run, so a failure can be reproduced. Changing
  // the pieces or the order of the random() calls changes the whole sequence.
  std::mt19937 random(12345);
  for (int n = 0; n < 20000; ++n) {
    std::string input;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) input += kPieces[random() % std::size(kPieces)];
    const ParseResult& base = bases[random() % std::size(bases)];
    // Each input is tried without a base and then with the chosen one, since many pieces mean
    // something only when resolved.
    for (const Url* b : {static_cast<const Url*>(nullptr), &*base}) {
      const ParseResult result = parse(input, b);
      // Failure is an allowed outcome here; for such inputs the test asks only that parse returns.
      if (!result) continue;
      const std::string serialized = href(*result);
      // No base is passed, because a serialised URL must stand on its own.
      const ParseResult again = parse(serialized);
      ASSERT_TRUE(again) << "input " << input << " gave " << serialized;
      ASSERT_EQ(href(*again), serialized) << "input " << input;
    }
  }
}

TEST(Parse, HandlesVeryLongInputs) {
  // 1 << 20 is 1048576, so every input below is hundreds of thousands of bytes long or more.
  const std::size_t n = 1 << 20;
  std::string dots = "https://h/";
  for (std::size_t i = 0; i < n / 3; ++i) dots += "../";
  EXPECT_EQ(parse_to_href(dots), "https://h/");

  // Only the last "@" ends the credentials. The n - 1 before it belong to the user name and become
  // "%40", which is why the loop runs while i + 1 < n.
  EXPECT_EQ(parse_to_href("https://" + std::string(n, '@') + "h/"),
            "https://" + [&] {
              std::string user;
              for (std::size_t i = 0; i + 1 < n; ++i) user += "%40";
              return user;
            }() + "@h/");
  // The first two colons form the compression and the third already starts a second one.
  EXPECT_EQ(parse_to_href("http://[" + std::string(n, ':') + "]"), "failure: IPv6-multiple-compression");
  // Leading zeros add nothing to a number's value, so its length alone must not count as overflow;
  // the next line has as many significant digits and must be out of range.
  EXPECT_EQ(parse_to_href("http://0x" + std::string(n, '0') + "1"), "http://0.0.0.1/");
  EXPECT_EQ(parse_to_href("http://" + std::string(n, '1')), "failure: IPv4-out-of-range-part");
  EXPECT_EQ(parse_to_href("http://h:" + std::string(n, '0') + "8080"), "http://h:8080/");
  // Spaces around the input are stripped before parsing, on both ends.
  EXPECT_EQ(parse_to_href(std::string(n, ' ') + "sc:x" + std::string(n, ' ')), "sc:x");
  EXPECT_EQ(parse_to_href(std::string(n, '\xFF')), "failure: missing-scheme-non-relative-URL");

  std::string long_label = "https://";
  for (std::size_t i = 0; i < n / 2; ++i) long_label += "\xC3\xA9";
  EXPECT_EQ(parse_to_href(long_label), "failure: domain-to-ASCII");  // beyond ICU's Punycode label limit
  // This makes 262144 one-character labels. Each is short enough for Punycode, so the domain as a
  // whole must convert; only success is checked, not the text.
  std::string many_labels = "https://";
  for (std::size_t i = 0; i < n / 4; ++i) many_labels += "\xC3\xA9.";
  EXPECT_TRUE(parse(many_labels));
}

}  // namespace
}  // namespace oru::url
