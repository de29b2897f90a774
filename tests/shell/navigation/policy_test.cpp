#include "navigation/policy.h"

#include <gtest/gtest.h>

#include "../support/parsed_url.h"

#include <string>
#include <vector>

namespace oru::navigation {
namespace {

using test_support::parsed;

// Records what the handlers hand over, as the serialised addresses.
struct RecordingEffects {
  std::vector<std::string> to_browser;
  std::vector<std::string> to_main_window;

  NavigationEffects effects() {
    return {[this](const url::Url& a) { to_browser.push_back(url::href(a)); },
            [this](const url::Url& a) { to_main_window.push_back(url::href(a)); }};
  }
};

enum class OnSiteAfter { Cleared, Set, Unchanged };

struct Case {
  std::string_view address;
  Verdict navigation;
  OnSiteAfter on_site;
  // What reaches the system's handler (from a navigation and from a new-window
  // request alike), and what a new-window request loads in the main window;
  // empty for nothing.
  std::string_view to_browser;
  std::string_view to_main_window;
};

std::vector<std::string> one_or_none(std::string_view address) {
  if (address.empty()) return {};
  return {std::string(address)};
}

const url::Url& site() {
  static const url::Url address = parsed("https://ludora.example/");
  return address;
}

// One row per kind of address, against a site address of the form https://host/.
constexpr Case kCases[] = {
    // Local content: shown, and the web view is no longer on the site.
    {"app://localhost/", Verdict::Allow, OnSiteAfter::Cleared, "", ""},
    {"app://localhost/index.html?retry=1", Verdict::Allow, OnSiteAfter::Cleared, "", ""},
    {"http://app.localhost:8080/x", Verdict::Allow, OnSiteAfter::Cleared, "", ""},
    // The site's pages: shown; a new-window request loads them in the main window.
    {"https://ludora.example/games", Verdict::Allow, OnSiteAfter::Set, "", "https://ludora.example/games"},
    {"https://LUDORA.example:443", Verdict::Allow, OnSiteAfter::Set, "", "https://ludora.example/"},
    {"blob:https://ludora.example/5d3c", Verdict::Allow, OnSiteAfter::Set, "", "blob:https://ludora.example/5d3c"},
    // Elsewhere on the web, the site's interface, mail and telephone: the system's handler.
    {"https://ludora.example/api/login", Verdict::Cancel, OnSiteAfter::Unchanged, "https://ludora.example/api/login", ""},
    {"http://ludora.example", Verdict::Cancel, OnSiteAfter::Unchanged, "http://ludora.example/", ""},
    {"HTTP://Other.EXAMPLE:80/a b?q=1#top", Verdict::Cancel, OnSiteAfter::Unchanged,
     "http://other.example/a%20b?q=1#top", ""},
    {"https://ludora.example:8443/", Verdict::Cancel, OnSiteAfter::Unchanged, "https://ludora.example:8443/", ""},
    {"mailto:team@ludora.example", Verdict::Cancel, OnSiteAfter::Unchanged, "mailto:team@ludora.example", ""},
    {"tel:+10000000000", Verdict::Cancel, OnSiteAfter::Unchanged, "tel:+10000000000", ""},
    // Everything else: refused, nothing happens.
    {"about:blank", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
    {"data:text/html,<p>x</p>", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
    {"javascript:alert(1)", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
    {"file:///etc/passwd", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
    {"ftp://ludora.example/", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
    {"wss://ludora.example/", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
    {"sms:+10000000000", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
    {"intent://scan/#Intent;scheme=zxing;end", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
    {"blob:https://other.example/5d3c", Verdict::Cancel, OnSiteAfter::Unchanged, "", ""},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.address; }

class NavigationPolicy : public ::testing::TestWithParam<Case> {};

TEST_P(NavigationPolicy, TopLevelNavigationFromEitherState) {
  const Case& c = GetParam();
  const url::Url address = parsed(c.address);
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "on the site before" : "off the site before");
    RecordingEffects recorded;
    std::atomic<bool> on_site{before};

    EXPECT_EQ(judge_navigation(address, site(), on_site, recorded.effects()), c.navigation);

    const bool expected_on_site = c.on_site == OnSiteAfter::Set         ? true
                                  : c.on_site == OnSiteAfter::Cleared ? false
                                                                       : before;
    EXPECT_EQ(on_site.load(), expected_on_site);
    EXPECT_EQ(recorded.to_browser, one_or_none(c.to_browser));
    EXPECT_TRUE(recorded.to_main_window.empty());
  }
}

TEST_P(NavigationPolicy, NewWindowRequest) {
  const Case& c = GetParam();
  RecordingEffects recorded;

  judge_new_window(parsed(c.address), site(), recorded.effects());

  EXPECT_EQ(recorded.to_browser, one_or_none(c.to_browser));
  EXPECT_EQ(recorded.to_main_window, one_or_none(c.to_main_window));
}

INSTANTIATE_TEST_SUITE_P(EveryLinkClass, NavigationPolicy, ::testing::ValuesIn(kCases));

// An address of the site on another scheme than the site's own is not the site.
TEST(NavigationPolicySiteScheme, PlainHttpSiteTreatsHttpsAsElsewhere) {
  const url::Url http_site = parsed("http://127.0.0.1:8157/");
  RecordingEffects recorded;
  std::atomic<bool> on_site{true};

  EXPECT_EQ(judge_navigation(parsed("https://127.0.0.1:8157/"), http_site, on_site, recorded.effects()),
            Verdict::Cancel);
  EXPECT_EQ(judge_navigation(parsed("http://localhost:8157/"), http_site, on_site, recorded.effects()),
            Verdict::Cancel);
  EXPECT_EQ(judge_navigation(parsed("http://127.0.0.1:8157/lobby"), http_site, on_site, recorded.effects()),
            Verdict::Allow);

  EXPECT_TRUE(on_site.load());
  EXPECT_EQ(recorded.to_browser, (std::vector<std::string>{"https://127.0.0.1:8157/", "http://localhost:8157/"}));
}

}  // namespace
}  // namespace oru::navigation
