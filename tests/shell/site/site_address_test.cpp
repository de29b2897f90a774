/*
 * Checks parse_site_address, which turns the text of the site's address into a url::Url or the
 * name of a validation error. The tests cover the build's own value, the normal form, a value with
 * a path, and bad texts. The path test goes on to navigation::classify_link, which takes the
 * site's address as its second argument.
 */
#include "site/site_address.h"

#include <gtest/gtest.h>

#include "navigation/classify.h"
#include "site/site_url_text.h"

namespace oru::site {
namespace {

// A text that does not parse marks the test as failed and gives an empty Url, so callers can go on
// without a check.
url::Url site_from(std::string_view text) {
  Result<url::Url> site = parse_site_address(text);
  EXPECT_TRUE(site) << text;
  return site ? *site : url::Url{};
}

TEST(SiteAddress, TheBuildsValueParses) {
  const Result<url::Url> site = parse_site_address(kSiteUrlText);
  ASSERT_TRUE(site) << kSiteUrlText << ": " << site.error();
  EXPECT_EQ(*site, *url::parse(kSiteUrlText));
}

TEST(SiteAddress, AnHttpsRootGainsItsTrailingSlash) {
  EXPECT_EQ(url::href(site_from("https://ludora.example")), "https://ludora.example/");
}

TEST(SiteAddress, AValueWithAPathKeepsItAndClassifiesLikeTheRoot) {
  const url::Url with_path = site_from("https://ludora.example/games/lobby?room=1");
  EXPECT_EQ(url::href(with_path), "https://ludora.example/games/lobby?room=1");
  const url::Url root = site_from("https://ludora.example");
  // Only equal results are asked for, not a certain class, and the http row has to agree as well.
  for (const std::string_view address :
       {"https://ludora.example/", "https://ludora.example/other", "https://ludora.example/api/x", "http://ludora.example/"}) {
    const url::Url parsed = *url::parse(address);
    EXPECT_EQ(navigation::classify_link(parsed, with_path), navigation::classify_link(parsed, root)) << address;
  }
}

TEST(SiteAddress, ABadValueGivesTheValidationErrorsName) {
  struct BadValue {
    std::string_view text, error;
  };
  // The last port is one above 65535, the highest that fits in 16 bits.
  const BadValue bad_values[] = {
      {"ludora.example", "missing-scheme-non-relative-URL"},
      {"https://", "host-missing"},
      {"https://ludora.example:65536/", "port-out-of-range"},
  };
  for (const BadValue& bad : bad_values) {
    const Result<url::Url> site = parse_site_address(bad.text);
    ASSERT_FALSE(site) << bad.text;
    EXPECT_EQ(site.error(), bad.error);
  }
}

}  // namespace
}  // namespace oru::site
