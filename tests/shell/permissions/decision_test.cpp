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

struct Case {
  const char* name;
  Request request;
  Decision decision;
};

const Case kCases[] = {
    // The microphone: the site's own frames on a site page only.
    {"MicrophoneSite", {K::Microphone, kSiteOnSite, R::Nothing, true}, D::Grant},
    {"MicrophoneSiteFrameOffSite", {K::Microphone, kSiteOffSite, R::Nothing, true}, D::Deny},
    {"MicrophoneLocal", {K::Microphone, kLocal, R::Nothing, true}, D::Deny},
    {"MicrophoneExternal", {K::Microphone, kExternal, R::Nothing, true}, D::Deny},
    {"MicrophoneBlocked", {K::Microphone, kBlocked, R::Nothing, true}, D::Deny},
    // The camera, with the microphone or alone, and screen capture: nobody, whatever is remembered.
    {"CameraSite", {K::Camera, kSiteOnSite, R::Allow, true}, D::Deny},
    {"MicrophoneAndCameraSite", {K::MicrophoneAndCamera, kSiteOnSite, R::Nothing, true}, D::Deny},
    {"ScreenCaptureSite", {K::ScreenCapture, kSiteOnSite, R::Allow, true}, D::Deny},
    {"OtherSite", {K::Other, kSiteOnSite, R::Allow, true}, D::Deny},
    // Pointer lock: the site's and the program's own pages, from their gesture.
    {"MouseLockSite", {K::MouseLock, kSiteOnSite, R::Nothing, true}, D::Grant},
    {"MouseLockSiteFrameOffSite", {K::MouseLock, kSiteOffSite, R::Nothing, true}, D::Grant},
    {"MouseLockLocal", {K::MouseLock, kLocal, R::Nothing, true}, D::Grant},
    {"MouseLockExternal", {K::MouseLock, kExternal, R::Nothing, true}, D::Deny},
    {"MouseLockBlocked", {K::MouseLock, kBlocked, R::Nothing, true}, D::Deny},
    // Asked of the person: the site's own frames on a site page, or what they answered before.
    {"NotificationsAsked", {K::Notifications, kSiteOnSite, R::Nothing, true}, D::Ask},
    {"NotificationsRememberedAllow", {K::Notifications, kSiteOnSite, R::Allow, true}, D::Grant},
    {"NotificationsRememberedBlock", {K::Notifications, kSiteOnSite, R::Block, true}, D::Deny},
    {"GeolocationAsked", {K::Geolocation, kSiteOnSite, R::Nothing, true}, D::Ask},
    {"GeolocationRememberedAllow", {K::Geolocation, kSiteOnSite, R::Allow, true}, D::Grant},
    {"GeolocationRememberedBlock", {K::Geolocation, kSiteOnSite, R::Block, true}, D::Deny},
    {"ClipboardAsked", {K::ClipboardRead, kSiteOnSite, R::Nothing, true}, D::Ask},
    {"ClipboardRememberedAllow", {K::ClipboardRead, kSiteOnSite, R::Allow, true}, D::Grant},
    {"ClipboardRememberedBlock", {K::ClipboardRead, kSiteOnSite, R::Block, true}, D::Deny},
    // Nobody else sees a bar, and a remembered Allow is the site page's alone.
    {"NotificationsSiteFrameOffSite", {K::Notifications, kSiteOffSite, R::Nothing, true}, D::Deny},
    {"GeolocationSiteFrameOffSiteRemembered", {K::Geolocation, kSiteOffSite, R::Allow, true}, D::Deny},
    {"ClipboardSiteFrameOffSiteRemembered", {K::ClipboardRead, kSiteOffSite, R::Allow, true}, D::Deny},
    {"NotificationsLocal", {K::Notifications, kLocal, R::Nothing, true}, D::Deny},
    {"NotificationsLocalRemembered", {K::Notifications, kLocal, R::Allow, true}, D::Deny},
    {"GeolocationLocalFrameInSite", {K::Geolocation, kLocalInSite, R::Nothing, true}, D::Deny},
    {"ClipboardLocal", {K::ClipboardRead, kLocal, R::Allow, true}, D::Deny},
    {"NotificationsExternal", {K::Notifications, kExternal, R::Nothing, true}, D::Deny},
    {"NotificationsExternalRemembered", {K::Notifications, kExternal, R::Allow, true}, D::Deny},
    {"ClipboardExternalRemembered", {K::ClipboardRead, kExternal, R::Allow, true}, D::Deny},
    {"GeolocationBlocked", {K::Geolocation, kBlocked, R::Nothing, true}, D::Deny},
    {"ClipboardBlocked", {K::ClipboardRead, kBlocked, R::Nothing, true}, D::Deny},
    // Without the desktop's notification service a granted notification waits (the page's
    // notifications get their error event); asking and blocking are as ever, the other kinds too.
    {"NotificationsAllowWithoutService", {K::Notifications, kSiteOnSite, R::Allow, false}, D::DenyForNow},
    {"NotificationsAskedWithoutService", {K::Notifications, kSiteOnSite, R::Nothing, false}, D::Ask},
    {"NotificationsBlockWithoutService", {K::Notifications, kSiteOnSite, R::Block, false}, D::Deny},
    {"NotificationsExternalWithoutService", {K::Notifications, kExternal, R::Allow, false}, D::Deny},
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
