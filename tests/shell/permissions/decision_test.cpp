#include "permissions/decision.h"

#include <gtest/gtest.h>

#include <optional>

#include "../support/parsed_url.h"

namespace oru::permissions {
namespace {

using navigation::LinkClass;
using test_support::parsed;
using K = PermissionKind;
using D = Decision;
using R = Remembered;

constexpr Place kSiteOnSite{LinkClass::Site, true};
constexpr Place kSiteOffSite{LinkClass::Site, false};  // a site frame in a local page
constexpr Place kLocal{LinkClass::Local, false};
constexpr Place kLocalInSite{LinkClass::Local, true};
constexpr Place kExternal{LinkClass::External, true};  // another origin's frame in a site page
constexpr Place kBlocked{LinkClass::Blocked, true};

constexpr K kAskable[] = {K::Notifications, K::Geolocation, K::ClipboardRead};
constexpr R kAnyRemembered[] = {R::Nothing, R::Allow, R::Block};

// The microphone is the site's own frames' on a site page; pointer lock the site's and the
// program's own pages', from their gesture.
TEST(Decide, MicrophoneAndPointerLockByWhoAsksWhere) {
  const struct {
    const char* name;
    Place place;
    Decision microphone, mouse_lock;
  } cases[] = {
      {"the site's frame on a site page", kSiteOnSite, D::Grant, D::Grant},
      {"the site's frame in a local page", kSiteOffSite, D::Deny, D::Grant},
      {"a local page", kLocal, D::Deny, D::Grant},
      {"another origin's frame in a site page", kExternal, D::Deny, D::Deny},
      {"a blocked address", kBlocked, D::Deny, D::Deny},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide({K::Microphone, c.place, R::Nothing, true}), c.microphone) << c.name;
    EXPECT_EQ(decide({K::MouseLock, c.place, R::Nothing, true}), c.mouse_lock) << c.name;
  }
}

// Asked of the person: the site's own frames on a site page, or what they answered before.
TEST(Decide, TheSitePageIsAskedOrGetsItsRememberedAnswer) {
  const struct {
    Remembered remembered;
    Decision decision;
  } cases[] = {{R::Nothing, D::Ask}, {R::Allow, D::Grant}, {R::Block, D::Deny}};
  for (K kind : kAskable)
    for (const auto& c : cases)
      EXPECT_EQ(decide({kind, kSiteOnSite, c.remembered, true}), c.decision)
          << static_cast<int>(kind) << " remembered " << static_cast<int>(c.remembered);
}

// Nobody else sees a bar, and a remembered Allow is the site page's alone.
TEST(Decide, EveryoneElseIsDeniedTheAskableKindsWhateverWasRemembered) {
  for (K kind : kAskable)
    for (Place place : {kSiteOffSite, kLocal, kLocalInSite, kExternal, kBlocked})
      for (R remembered : kAnyRemembered)
        for (bool service : {false, true})
          EXPECT_EQ(decide({kind, place, remembered, service}), D::Deny)
              << static_cast<int>(kind) << " from " << static_cast<int>(place.requester) << " on site " << place.on_site
              << " remembered " << static_cast<int>(remembered) << " service " << service;
}

struct Case {
  const char* name;
  Request request;
  Decision decision;
};

const Case kCases[] = {
    // The camera, with the microphone or alone, and screen capture: nobody, whatever is remembered.
    {"CameraSite", {K::Camera, kSiteOnSite, R::Allow, true}, D::Deny},
    {"MicrophoneAndCameraSite", {K::MicrophoneAndCamera, kSiteOnSite, R::Nothing, true}, D::Deny},
    {"ScreenCaptureSite", {K::ScreenCapture, kSiteOnSite, R::Allow, true}, D::Deny},
    {"OtherSite", {K::Other, kSiteOnSite, R::Allow, true}, D::Deny},
    // Without the desktop's notification service a granted notification waits (the page's
    // notifications get their error event); asking and blocking are as ever, the other kinds too.
    {"NotificationsAllowWithoutService", {K::Notifications, kSiteOnSite, R::Allow, false}, D::DenyForNow},
    {"NotificationsAskedWithoutService", {K::Notifications, kSiteOnSite, R::Nothing, false}, D::Ask},
    {"NotificationsBlockWithoutService", {K::Notifications, kSiteOnSite, R::Block, false}, D::Deny},
    {"GeolocationAllowWithoutService", {K::Geolocation, kSiteOnSite, R::Allow, false}, D::Grant},
    {"ClipboardAllowWithoutService", {K::ClipboardRead, kSiteOnSite, R::Allow, false}, D::Grant},
    {"MicrophoneWithoutService", {K::Microphone, kSiteOnSite, R::Nothing, false}, D::Grant},
};

class Decide : public ::testing::TestWithParam<Case> {};

TEST_P(Decide, GivesTheCasesDecision) { EXPECT_EQ(decide(GetParam().request), GetParam().decision); }

INSTANTIATE_TEST_SUITE_P(Cases, Decide, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Decide, OnlyTheAskableKindsAreEverAsked) {
  for (K kind : {K::Microphone, K::Camera, K::MicrophoneAndCamera, K::Geolocation, K::Notifications, K::ScreenCapture,
                 K::MouseLock, K::ClipboardRead, K::Other})
    for (Place place : {kSiteOnSite, kSiteOffSite, kLocal, kLocalInSite, kExternal, kBlocked})
      for (bool service : {false, true})
        EXPECT_EQ(decide({kind, place, R::Nothing, service}) == D::Ask,
                  is_askable(kind) && place.requester == LinkClass::Site && place.on_site)
            << static_cast<int>(kind);
}

struct Addresses {
  const char* name;
  std::optional<std::string_view> requester, top_level;  // none: does not parse
  Place place;
};

// The engine's origins as it reports them (no path), against https://ludora.example/.
const Addresses kAddresses[] = {
    {"SiteFrameOnSitePage", "https://ludora.example", "https://ludora.example/lobby", {LinkClass::Site, true}},
    {"OtherOriginsFrameOnSitePage", "https://other.example", "https://ludora.example/lobby",
     {LinkClass::External, true}},
    {"SiteFrameInLocalPage", "https://ludora.example", "app://localhost/", {LinkClass::Site, false}},
    {"LocalPage", "app://localhost", "app://localhost/", {LinkClass::Local, false}},
    // The site's interface is no site page.
    {"SiteInterfaceIsNoSitePage", "https://ludora.example", "https://ludora.example/api/x", {LinkClass::Site, false}},
    {"UnparseableRequesterIsNobody", std::nullopt, "https://ludora.example/", {LinkClass::Blocked, true}},
    {"UnparseableTopLevelIsNoSitePage", "https://ludora.example", std::nullopt, {LinkClass::Site, false}},
};

class PlaceOf : public ::testing::TestWithParam<Addresses> {};

TEST_P(PlaceOf, ClassifiesTheRequesterAndTheTopLevelDocumentOnce) {
  const Addresses& a = GetParam();
  const auto maybe = [](std::optional<std::string_view> text) -> std::optional<url::Url> {
    if (!text) return std::nullopt;
    return parsed(*text);
  };
  const Place place = place_of(maybe(a.requester), maybe(a.top_level), parsed("https://ludora.example/"));
  EXPECT_EQ(place.requester, a.place.requester);
  EXPECT_EQ(place.on_site, a.place.on_site);
}

INSTANTIATE_TEST_SUITE_P(Addresses, PlaceOf, ::testing::ValuesIn(kAddresses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::permissions
