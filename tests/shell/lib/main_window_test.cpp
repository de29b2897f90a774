/*
 * Checks the answer to each kind of permission request in the table, once for a page off the site
 * and once for a page on it. Each row of the table becomes one test, which calls decide_permission
 * twice and compares the results with the row. Only the microphone alone, on the site, is allowed.
 */
#include "lib/main_window.h"

#include <gtest/gtest.h>

namespace oru {
namespace {

using shell::PermissionAnswer;
using shell::PermissionKind;

struct Case {
  PermissionKind kind;
  PermissionAnswer off_site;
  PermissionAnswer on_site;
};

// Deny is a decision, while NoDecision leaves the request to the web view, so the two are not
// interchangeable.
constexpr Case kCases[] = {
    {PermissionKind::Microphone, PermissionAnswer::Deny, PermissionAnswer::Allow},
    {PermissionKind::Camera, PermissionAnswer::Deny, PermissionAnswer::Deny},
    // Asking for both includes the camera.
    {PermissionKind::MicrophoneAndCamera, PermissionAnswer::Deny, PermissionAnswer::Deny},
    // Not ours to decide: the web view's own handling applies.
    {PermissionKind::Geolocation, PermissionAnswer::NoDecision, PermissionAnswer::NoDecision},
    {PermissionKind::Notifications, PermissionAnswer::NoDecision, PermissionAnswer::NoDecision},
    {PermissionKind::ScreenCapture, PermissionAnswer::NoDecision, PermissionAnswer::NoDecision},
    {PermissionKind::MouseLock, PermissionAnswer::NoDecision, PermissionAnswer::NoDecision},
    {PermissionKind::Other, PermissionAnswer::NoDecision, PermissionAnswer::NoDecision},
};

void PrintTo(const Case& c, std::ostream* os) {
  // Indexed by the enumerator's number, so the order must follow PermissionKind and a new kind
  // needs a name here.
  constexpr const char* kNames[] = {"microphone", "camera",      "microphone and camera", "geolocation",
                                    "notifications", "screen capture", "mouse lock",         "other"};
  *os << kNames[static_cast<int>(c.kind)];
}

class DecidePermission : public ::testing::TestWithParam<Case> {};

TEST_P(DecidePermission, OffAndOnTheSite) {
  const Case& c = GetParam();
  EXPECT_EQ(decide_permission(c.kind, false), c.off_site);
  EXPECT_EQ(decide_permission(c.kind, true), c.on_site);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DecidePermission, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace oru
