#include <gtest/gtest.h>

#include "../support/parsed_url.h"

#include "navigation/classify.h"

namespace oru::navigation {
namespace {

using test_support::parsed;

struct Case {
  std::string_view address;
  LinkClass expected;
};

void PrintTo(LinkClass c, std::ostream* os) { *os << to_string(c); }

// Against a site address of the form https://host/.
constexpr Case kCases[] = {
    // The site's own pages.
    {"https://ludora.example/", LinkClass::Site},
    {"https://ludora.example:443/", LinkClass::Site},
    {"https://LUDORA.EXAMPLE/", LinkClass::Site},
    {"HTTPS://ludora.example/lobby", LinkClass::Site},
    {"https://player:secret@ludora.example/lobby", LinkClass::Site},
    {"https://ludora.example/api", LinkClass::Site},
    {"https://ludora.example/api?x=1", LinkClass::Site},
    {"https://ludora.example/API/x", LinkClass::Site},
    {"https://ludora.example/apix", LinkClass::Site},
    {"https://ludora.example//api/", LinkClass::Site},
    {"https://ludora.example/%61pi/x", LinkClass::Site},
    {"https://ludora.example/games?next=/api/x", LinkClass::Site},
    {"https://ludora.example/games#/api/x", LinkClass::Site},
    {"blob:https://ludora.example/8c1d6a4e-0b1f-4c7e-9a35-2d9b1f0e7c11", LinkClass::Site},
    {"blob:https://ludora.example/api/x", LinkClass::Site},
    // The site's interface and other web, mail and telephone addresses.
    {"https://ludora.example/api/login", LinkClass::External},
    {"https://ludora.example/api/", LinkClass::External},
    {"https://player:secret@ludora.example/api/login", LinkClass::External},
    {"https://ludora.example/games/../api/x", LinkClass::External},
    {"https://ludora.example/games/%2e%2E/api/x", LinkClass::External},
    {"http://ludora.example/", LinkClass::External},
    {"https://ludora.example:8443/", LinkClass::External},
    {"https://www.ludora.example/", LinkClass::External},
    {"https://ludora.example.evil.example/", LinkClass::External},
    {"https://other.example/path", LinkClass::External},
    {"HTTP://other.example/", LinkClass::External},
    {"mailto:team@ludora.example", LinkClass::External},
    {"MailTo:team@ludora.example", LinkClass::External},
    {"tel:+10000000000", LinkClass::External},
    // The local content origin: on this engine app://localhost alone.
    {"app://localhost/", LinkClass::Local},
    {"app://localhost/index.html?x#y", LinkClass::Local},
    {"APP://localhost/", LinkClass::Local},
    // Other hosts and forms of the scheme are no origin of ours.
    {"app://other.host:99/x", LinkClass::Blocked},
    {"app://other/", LinkClass::Blocked},
    {"app://localhost./", LinkClass::Blocked},
    {"app://localhost:99/", LinkClass::Blocked},
    {"app://LOCALHOST/", LinkClass::Blocked},
    {"app:no-host", LinkClass::Blocked},
    {"app:///index.html", LinkClass::Blocked},
    // Other engines serve local content over http(s) under app.localhost; here that host is
    // any local server's, and nobody's to show or hand over.
    {"http://app.localhost/", LinkClass::Blocked},
    {"https://app.localhost/", LinkClass::Blocked},
    {"http://app.localhost:8080/api/x", LinkClass::Blocked},
    {"HTTPS://APP.LOCALHOST:1/", LinkClass::Blocked},
    {"http://x.app.localhost/", LinkClass::External},
    // Everything else.
    {"ws://app.localhost/", LinkClass::Blocked},
    {"about:blank", LinkClass::Blocked},
    {"data:text/html,<p>hi</p>", LinkClass::Blocked},
    {"javascript:alert(1)", LinkClass::Blocked},
    {"file:///etc/passwd", LinkClass::Blocked},
    {"ftp://ludora.example/", LinkClass::Blocked},
    {"ws://ludora.example/", LinkClass::Blocked},
    {"wss://ludora.example/", LinkClass::Blocked},
    {"blob:https://other.example/8c1d6a4e", LinkClass::Blocked},
    {"blob:not-an-address", LinkClass::Blocked},
    {"blob:wss://ludora.example/x", LinkClass::Blocked},
    {"sms:+10000000000", LinkClass::Blocked},
    {"intent://scan/#Intent;scheme=zxing;end", LinkClass::Blocked},
    {"tg://resolve?domain=ludora", LinkClass::Blocked},
};

class ClassifyAgainstSite : public testing::TestWithParam<std::string_view> {};

// A site address with a path classifies like its root.
INSTANTIATE_TEST_SUITE_P(SiteAddresses, ClassifyAgainstSite,
                         testing::Values("https://ludora.example", "https://ludora.example/games/lobby?x#y"));

TEST_P(ClassifyAgainstSite, GivesEachAddressItsClass) {
  const url::Url site = parsed(GetParam());
  for (const Case& c : kCases) EXPECT_EQ(classify_link(parsed(c.address), site), c.expected) << c.address;
}

TEST(Classify, ComparesHostsAndPortsOfAnIpSite) {
  const url::Url site = parsed("http://127.0.0.1:8157/");
  const Case cases[] = {
      {"http://127.0.0.1:8157/lobby", LinkClass::Site},
      {"http://0x7f.0.0.1:8157/", LinkClass::Site},
      {"http://2130706433:8157/", LinkClass::Site},
      {"http://127.0.0.1/", LinkClass::External},
      {"https://127.0.0.1:8157/", LinkClass::External},
      {"http://localhost:8157/", LinkClass::External},
      {"http://127.0.0.1:8157/api/games", LinkClass::External},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_link(parsed(c.address), site), c.expected) << c.address;
}

TEST(Classify, NothingIsSiteWhenTheSiteHasAnOpaqueOrigin) {
  const url::Url site = parsed("sc://ludora.example/");
  EXPECT_EQ(classify_link(parsed("sc://ludora.example/"), site), LinkClass::Blocked);
  EXPECT_EQ(classify_link(parsed("https://ludora.example/"), site), LinkClass::External);
}

TEST(Classify, OtherEnginesLocalFormIsRefusedEvenAsTheSite) {
  const url::Url site = parsed("https://app.localhost/");
  EXPECT_EQ(classify_link(parsed("https://app.localhost/lobby"), site), LinkClass::Blocked);
  EXPECT_EQ(classify_link(parsed("app://localhost/"), site), LinkClass::Local);
}

}  // namespace
}  // namespace oru::navigation
