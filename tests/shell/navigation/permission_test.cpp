#include "navigation/permission.h"

#include <gtest/gtest.h>

#include <optional>

#include "../support/parsed_url.h"

namespace oru::navigation {
namespace {

using test_support::parsed;
using enum PermissionAnswer;

constexpr const char* kKindNames[] = {"microphone", "camera", "microphone and camera", "geolocation",
                                      "notifications", "screen capture", "mouse lock", "clipboard read", "other"};

struct Case {
  PermissionKind kind;
  // The answer on a site page to a frame of each class of origin, then to a site frame off the site.
  PermissionAnswer local, site, external, blocked, site_frame_off_site;
};

void PrintTo(const Case& c, std::ostream* os) { *os << kKindNames[static_cast<int>(c.kind)]; }

const Case kCases[] = {
    // Only the site's own frames, and only while the window shows a site page.
    {PermissionKind::Microphone, Deny, Allow, Deny, Deny, Deny},
    {PermissionKind::Camera, Deny, Deny, Deny, Deny, Deny},
    // Asking for both includes the camera.
    {PermissionKind::MicrophoneAndCamera, Deny, Deny, Deny, Deny, Deny},
    // The program's own pages, local or the site's, lock the pointer from a gesture.
    {PermissionKind::MouseLock, Allow, Allow, NoDecision, NoDecision, Allow},
    // Not ours to decide.
    {PermissionKind::Geolocation, NoDecision, NoDecision, NoDecision, NoDecision, NoDecision},
    {PermissionKind::Notifications, NoDecision, NoDecision, NoDecision, NoDecision, NoDecision},
    {PermissionKind::ScreenCapture, NoDecision, NoDecision, NoDecision, NoDecision, NoDecision},
    {PermissionKind::ClipboardRead, NoDecision, NoDecision, NoDecision, NoDecision, NoDecision},
    {PermissionKind::Other, NoDecision, NoDecision, NoDecision, NoDecision, NoDecision},
};

class DecidePermission : public ::testing::TestWithParam<Case> {};

TEST_P(DecidePermission, ByTheRequestersClassAndTheTopLevelDocument) {
  const Case& c = GetParam();
  EXPECT_EQ(decide_permission(c.kind, LinkClass::Local, true), c.local);
  EXPECT_EQ(decide_permission(c.kind, LinkClass::Site, true), c.site);
  EXPECT_EQ(decide_permission(c.kind, LinkClass::External, true), c.external);
  EXPECT_EQ(decide_permission(c.kind, LinkClass::Blocked, true), c.blocked);
  EXPECT_EQ(decide_permission(c.kind, LinkClass::Site, false), c.site_frame_off_site);
  for (LinkClass other : {LinkClass::Local, LinkClass::External, LinkClass::Blocked})
    EXPECT_EQ(decide_permission(c.kind, other, false), decide_permission(c.kind, other, true));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DecidePermission, ::testing::ValuesIn(kCases));

struct Addresses {
  std::optional<std::string_view> requester, top_level;  // none: does not parse
  PermissionAnswer microphone;
};

void PrintTo(const Addresses& a, std::ostream* os) {
  *os << (a.requester ? *a.requester : "<unparseable>") << " in " << (a.top_level ? *a.top_level : "<unparseable>");
}

class DecidePermissionForAddresses : public ::testing::TestWithParam<Addresses> {};

// The engine's origins as it reports them (no path), against https://ludora.example/.
TEST_P(DecidePermissionForAddresses, ClassifiesTheRequesterAndTheTopLevelDocument) {
  const Addresses& a = GetParam();
  const auto maybe = [](std::optional<std::string_view> text) -> std::optional<url::Url> {
    if (!text) return std::nullopt;
    return parsed(*text);
  };
  EXPECT_EQ(decide_permission(PermissionKind::Microphone, maybe(a.requester), maybe(a.top_level),
                              parsed("https://ludora.example/")),
            a.microphone);
}

INSTANTIATE_TEST_SUITE_P(
    Microphone, DecidePermissionForAddresses,
    ::testing::Values(Addresses{"https://ludora.example", "https://ludora.example/lobby", Allow},
                      // a frame of another origin inside a site page
                      Addresses{"https://other.example", "https://ludora.example/lobby", Deny},
                      // a site frame inside a local page, and the local page itself
                      Addresses{"https://ludora.example", "app://localhost/", Deny},
                      Addresses{"app://localhost", "app://localhost/", Deny},
                      // the site's interface is no site page
                      Addresses{"https://ludora.example", "https://ludora.example/api/x", Deny},
                      Addresses{std::nullopt, "https://ludora.example/", Deny},
                      Addresses{"https://ludora.example", std::nullopt, Deny}));

}  // namespace
}  // namespace oru::navigation
