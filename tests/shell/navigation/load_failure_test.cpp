#include "navigation/load_failure.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/parsed_url.h"
#include "navigation/classify.h"
#include "navigation/decision.h"

namespace oru::navigation {
namespace {

using test_support::parsed;
using Kind = LoadError::Kind;

const url::Url& site() {
  static const url::Url address = parsed("https://ludora.example/");
  return address;
}

constexpr LoadError kRefused{Kind::Network, -102};

// How the window shell reports a failed load of the top-level frame, or of a frame inside it.
EngineReport failed(std::optional<url::Url> address, const LoadError& error, bool main_frame = true) {
  EngineReport report;
  report.event = EngineEvent::LoadFailed;
  report.address = std::move(address);
  report.main_frame = main_frame;
  report.load_error = error;
  return report;
}

struct Case {
  std::string_view what;
  std::string_view address;
  bool main_frame;
  LoadError error;
  std::string_view return_address;  // empty: the engine's answer shows
};

constexpr Case kCases[] = {
    // A site page that the network cannot reach, for each such error.
    {"timed out", "https://ludora.example/table/7", true, {Kind::Network, -7}, "https://ludora.example/table/7"},
    {"network changed", "https://ludora.example/table/7", true, {Kind::Network, -21}, "https://ludora.example/table/7"},
    {"connection closed", "https://ludora.example/table/7", true, {Kind::Network, -100}, "https://ludora.example/table/7"},
    {"connection reset", "https://ludora.example/table/7", true, {Kind::Network, -101}, "https://ludora.example/table/7"},
    {"connection refused", "https://ludora.example/table/7", true, kRefused, "https://ludora.example/table/7"},
    {"connection aborted", "https://ludora.example/table/7", true, {Kind::Network, -103}, "https://ludora.example/table/7"},
    {"connection failed", "https://ludora.example/table/7", true, {Kind::Network, -104}, "https://ludora.example/table/7"},
    {"name not resolved", "https://ludora.example/", true, {Kind::Network, -105}, "https://ludora.example/"},
    {"internet disconnected", "https://ludora.example/", true, {Kind::Network, -106}, "https://ludora.example/"},
    {"no route", "https://ludora.example/", true, {Kind::Network, -109}, "https://ludora.example/"},
    {"connection timed out", "https://ludora.example/", true, {Kind::Network, -118}, "https://ludora.example/"},
    {"name resolution failed", "https://ludora.example/", true, {Kind::Network, -137}, "https://ludora.example/"},
    {"empty response", "https://ludora.example/", true, {Kind::Network, -324}, "https://ludora.example/"},
    // The return address is the failed one as the URL standard serialises it, query and fragment kept.
    {"query and fragment", "https://LUDORA.example:443/table/7?seat=2#chat", true, kRefused,
     "https://ludora.example/table/7?seat=2#chat"},
    {"dot segments", "https://ludora.example/games/../table/7", true, kRefused, "https://ludora.example/table/7"},
    {"credentials", "https://player:secret@ludora.example/table/7", true, kRefused,
     "https://player:secret@ludora.example/table/7"},
    // The site answered: its answer is shown, whatever the status.
    {"HTTP 502", "https://ludora.example/table/7", true, {Kind::HttpStatus, 502}, ""},
    {"HTTP 404", "https://ludora.example/table/7", true, {Kind::HttpStatus, 404}, ""},
    {"HTTP status with a network error's number", "https://ludora.example/", true, {Kind::HttpStatus, -102}, ""},
    // Other failures keep the engine's page: cancelled or stopped loads, bad certificates,
    // broken answers, refused requests.
    {"aborted", "https://ludora.example/table/7", true, {Kind::Network, -3}, ""},
    {"blocked by client", "https://ludora.example/table/7", true, {Kind::Network, -20}, ""},
    {"certificate date invalid", "https://ludora.example/", true, {Kind::Network, -201}, ""},
    {"certificate authority invalid", "https://ludora.example/", true, {Kind::Network, -202}, ""},
    {"invalid response", "https://ludora.example/", true, {Kind::Network, -320}, ""},
    {"too many redirects", "https://ludora.example/", true, {Kind::Network, -310}, ""},
    {"no error", "https://ludora.example/", true, {Kind::Network, 0}, ""},
    {"a positive number", "https://ludora.example/", true, {Kind::Network, 102}, ""},
    // Frames and sub-resources never change the window.
    {"a frame", "https://ludora.example/table/7", false, kRefused, ""},
    // Addresses that are not the site's pages.
    {"the site's interface", "https://ludora.example/api/state", true, kRefused, ""},
    {"another host", "https://other.example/table/7", true, kRefused, ""},
    {"the site's host on http", "http://ludora.example/table/7", true, kRefused, ""},
    {"another port", "https://ludora.example:8443/", true, kRefused, ""},
    {"local content", "app://localhost/offline", true, kRefused, ""},
    {"another engine's form of the local origin", "http://app.localhost/", true, kRefused, ""},
    {"the engine's error page", "chrome-error://chromewebdata/", true, kRefused, ""},
    {"about:blank", "about:blank", true, kRefused, ""},
    {"a data address", "data:text/html,x", true, kRefused, ""},
};

TEST(FailedLoad, Table) {
  for (const Case& c : kCases) {
    const Action action = decide_navigation(failed(parsed(c.address), c.error, c.main_frame), site());
    if (c.return_address.empty()) {
      EXPECT_EQ(action, Action{ActionKind::Allow}) << c.what;
    } else {
      EXPECT_EQ(action.kind, ActionKind::ShowOfflinePage) << c.what;
      EXPECT_EQ(url::href(action.address), c.return_address) << c.what;
    }
  }
}

// The length bound is on the serialised address that the page would be given.
TEST(FailedLoad, TheOfflinePageIsALocalPageOfItsOwn) {
  EXPECT_EQ(offline_page_address(), "app://localhost/offline");
  EXPECT_EQ(classify_link(parsed(offline_page_address()), site()), LinkClass::Local);
}

TEST(FailedLoad, LeadsToTheSiteAddressInsteadOfOneLongerThanTheBound) {
  const std::string prefix = "https://ludora.example/table/7?";
  const auto return_address = [](const std::string& address) {
    const Action action = decide_navigation(failed(parsed(address), kRefused), site());
    EXPECT_EQ(action.kind, ActionKind::ShowOfflinePage) << address.size();
    return url::href(action.address);
  };

  const std::string longest = prefix + std::string(kMaxReturnAddressLength - prefix.size(), 'x');
  EXPECT_EQ(return_address(longest), longest);
  EXPECT_EQ(return_address(longest + "x"), "https://ludora.example/");
  EXPECT_EQ(return_address(prefix + std::string(1 << 20, 'x')), "https://ludora.example/");
  // Short as text, too long once serialised: each space becomes "%20".
  const std::string grows = prefix + std::string(kMaxReturnAddressLength / 2, ' ') + "x";
  ASSERT_LE(grows.size(), kMaxReturnAddressLength);
  EXPECT_EQ(return_address(grows), "https://ludora.example/");
}

// With a site address that has a port and a path, only its origin counts, and the root it
// returns to is the site address itself.
TEST(FailedLoad, SiteAddressWithPortAndPath) {
  const url::Url site_with_port = parsed("http://127.0.0.1:8157/lobby");
  const auto judge = [&](std::string_view address) {
    return decide_navigation(failed(parsed(address), kRefused), site_with_port);
  };
  EXPECT_EQ(judge("http://127.0.0.1:8157/table/7"), (Action{ActionKind::ShowOfflinePage, parsed("http://127.0.0.1:8157/table/7")}));
  EXPECT_EQ(judge("http://127.0.0.1:8158/table/7"), Action{ActionKind::Allow});
  EXPECT_EQ(judge("http://localhost:8157/table/7"), Action{ActionKind::Allow});
  EXPECT_EQ(judge("http://127.0.0.1:8157/?" + std::string(1 << 20, 'x')), (Action{ActionKind::ShowOfflinePage, site_with_port}));
}

// The engine's address did not parse: nothing to lead back to, the engine's answer shows.
TEST(FailedLoad, AnAddressThatDoesNotParse) {
  EXPECT_EQ(decide_navigation(failed(std::nullopt, kRefused), site()), Action{ActionKind::Allow});
}

}  // namespace
}  // namespace oru::navigation
