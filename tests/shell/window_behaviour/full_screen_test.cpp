/*
 * Checks the rules for who holds full screen, the user or the page, and what follows for the
 * window. next_full_screen takes the present holders and a cause, and returns the new holders, the
 * window's state and whether the page must be told to leave. Each table row is one such step, run
 * by a single parameterised test.
 */
#include "window_behaviour/full_screen.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

// User and page hold full screen independently, so both can hold it at once and one can let go
// while the other stays.
constexpr FullScreenHolders kNobody{};
constexpr FullScreenHolders kUser{.user = true};
constexpr FullScreenHolders kPage{.page = true};
constexpr FullScreenHolders kBoth{.user = true, .page = true};

struct Case {
  const char* name;
  FullScreenHolders before;
  FullScreenCause cause;
  FullScreenHolders after;
  bool window_full_screen;
  bool end_page_full_screen;
};

using C = FullScreenCause;
// The window is full screen exactly when someone still holds it afterwards. The page is told to
// leave when it loses its hold by anything but its own leaving. F11 enters only when nobody holds
// full screen; otherwise it clears both. WindowEnteredFullScreen during the page's hold adds no
// user, or the window would stay full screen once the page left.
const Case kCases[] = {
    {"PageEntersFromNormal", kNobody, C::PageEnters, kPage, true, false},
    {"PageEntersOverTheUsersFullScreen", kUser, C::PageEnters, kBoth, true, false},
    {"PageLeavesBackToNormal", kPage, C::PageLeaves, kNobody, false, false},
    {"PageLeavesTheUsersFullScreenStays", kBoth, C::PageLeaves, kUser, true, false},
    {"PageLeavesWhenItHeldNothing", kNobody, C::PageLeaves, kNobody, false, false},
    {"F11EntersTheUsersFullScreen", kNobody, C::UserToggles, kUser, true, false},
    {"F11LeavesTheUsersFullScreen", kUser, C::UserToggles, kNobody, false, false},
    {"F11LeavesThePagesFullScreen", kPage, C::UserToggles, kNobody, false, true},
    {"F11LeavesBoth", kBoth, C::UserToggles, kNobody, false, true},
    {"EscapeEndsThePagesFullScreen", kPage, C::EscapePressed, kNobody, false, true},
    {"EscapeKeepsTheUsersFullScreen", kBoth, C::EscapePressed, kUser, true, true},
    {"EscapeWithoutAPageChangesNothing", kUser, C::EscapePressed, kUser, true, false},
    {"WindowManagerFullScreenIsTheUsers", kNobody, C::WindowEnteredFullScreen, kUser, true, false},
    {"WindowManagerFullScreenDuringThePagesStaysThePages", kPage, C::WindowEnteredFullScreen, kPage, true, false},
    {"WindowManagerEndsThePagesFullScreen", kPage, C::WindowLeftFullScreen, kNobody, false, true},
    {"WindowManagerEndsTheUsersFullScreen", kUser, C::WindowLeftFullScreen, kNobody, false, false},
    {"WindowManagerEndsBoth", kBoth, C::WindowLeftFullScreen, kNobody, false, true},
};

class NextFullScreen : public ::testing::TestWithParam<Case> {};

TEST_P(NextFullScreen, GivesTheHoldersAndTheWindowsState) {
  const Case& c = GetParam();
  // All of the state travels through the arguments and the returned step, so each row stands
  // alone.
  const FullScreenStep step = next_full_screen(c.before, c.cause);
  EXPECT_EQ(step.holders, c.after);
  EXPECT_EQ(step.window_full_screen, c.window_full_screen);
  EXPECT_EQ(step.end_page_full_screen, c.end_page_full_screen);
}

INSTANTIATE_TEST_SUITE_P(Causes, NextFullScreen, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::window_behaviour
