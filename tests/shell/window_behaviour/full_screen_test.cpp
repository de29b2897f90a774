/*
 * Drives the full screen rules through tables, with no real window. next_full_screen takes who
 * holds full screen (the user, the page or both) and a cause, and gives the new holders and what
 * has to follow. update_window then turns the holders and the window's present state into a change
 * of the window, and window_change_cause works the other way, naming a cause when the window no
 * longer agrees with the holders. A window that was maximised before full screen has to come back
 * maximised, so that fact travels along with the holders.
 */
#include "window_behaviour/full_screen.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

constexpr FullScreenHolders kNobody{};
constexpr FullScreenHolders kUser{.user = true};
constexpr FullScreenHolders kPage{.page = true};
constexpr FullScreenHolders kBoth{.user = true, .page = true};
// Full screen that began on a maximised window.
constexpr FullScreenHolders kUserFromMaximized{.user = true, .return_maximized = true};
constexpr FullScreenHolders kPageFromMaximized{.page = true, .return_maximized = true};
constexpr FullScreenHolders kBothFromMaximized{.user = true, .page = true, .return_maximized = true};

// The expected step is spelt out in full, since holders, window and page can differ: Escape with
// both holders ends the page's full screen, yet the window stays full screen for the user.
struct Case {
  const char* name;
  FullScreenHolders before;
  FullScreenCause cause;
  FullScreenHolders after;
  bool window_full_screen;
  // True when the page held full screen and something other than the page ended it, so the page
  // has to be told. It is false for PageLeaves, as the page has already left.
  bool end_page_full_screen;
  bool window_maximized = false;  // as the cause comes
  bool maximize = false;          // the window leaves full screen to maximised
};

using C = FullScreenCause;
// return_maximized is taken from the window when full screen begins and kept until the last holder
// goes. Leaving therefore maximises although window_maximized is false by then: kUserFromMaximized
// with UserToggles gives kNobody and maximize true. A page that joins the user's full screen keeps
// the value the user's began with, and when the page leaves first, the user still holds it.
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
    {"F11OnAMaximisedWindow", kNobody, C::UserToggles, kUserFromMaximized, true, false, true},
    {"F11LeavesToMaximised", kUserFromMaximized, C::UserToggles, kNobody, false, false, false, true},
    {"F11LeavesToMaximisedAlsoWhenTheWindowManagerDroppedIt", kUserFromMaximized, C::UserToggles, kNobody, false,
     false, false, true},
    {"RestoredFullScreenAndMaximised", kNobody, C::WindowEnteredFullScreen, kUserFromMaximized, true, false, true},
    {"RestoredFullScreenOnly", kNobody, C::WindowEnteredFullScreen, kUser, true, false, false},
    {"WindowManagerEndsItToMaximised", kUserFromMaximized, C::WindowLeftFullScreen, kNobody, false, false, false, true},
    {"PageOnAMaximisedWindow", kNobody, C::PageEnters, kPageFromMaximized, true, false, true},
    {"EscapeLeavesThePagesToMaximised", kPageFromMaximized, C::EscapePressed, kNobody, false, true, false, true},
    {"PageOverTheUsersKeepsWhereTheUsersBegan", kUserFromMaximized, C::PageEnters, kBothFromMaximized, true, false},
    {"PageLeavesTheUsersFullScreenStaysMaximisedAfter", kBothFromMaximized, C::PageLeaves, kUserFromMaximized, true,
     false},
    {"AMaximisedWindowThatStaysNormal", kNobody, C::PageLeaves, kNobody, false, false, true, false},
};

class NextFullScreen : public ::testing::TestWithParam<Case> {};

TEST_P(NextFullScreen, GivesTheHoldersAndTheWindowsState) {
  const Case& c = GetParam();
  const FullScreenStep step = next_full_screen(c.before, c.cause, c.window_maximized);
  EXPECT_EQ(step.holders, c.after);
  EXPECT_EQ(step.window_full_screen, c.window_full_screen);
  EXPECT_EQ(step.end_page_full_screen, c.end_page_full_screen);
  EXPECT_EQ(step.maximize, c.maximize);
}

INSTANTIATE_TEST_SUITE_P(Causes, NextFullScreen, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One call of update_window: the holders, the window as it is now, and whether it owes a return to
// maximised.
struct UpdateCase {
  const char* name;
  FullScreenHolders holders;
  bool window_full_screen;
  bool leave_to_maximized;
  WindowUpdate update;
};

// The four flags of the update are, in order: the window's state must change, it is to be full
// screen, it is to be maximised, and a return to maximised is still owed. With kNobody, a full
// screen window and the return owed, the result is {true, false, true, false}: the debt is paid on
// leaving. If a holder remains, the debt is carried over. If the window has already left by
// itself, nothing is changed and the debt is dropped.
const UpdateCase kUpdateCases[] = {
    {"EntersForThePage", kPage, false, false, {true, true, false, false}},
    {"EntersForThePlayer", kUser, false, false, {true, true, false, false}},
    {"AlreadyFullScreenStays", kBoth, true, false, {false, true, false, false}},
    {"LeavesToNormal", kNobody, true, false, {true, false, false, false}},
    {"LeavesToMaximised", kNobody, true, true, {true, false, true, false}},
    {"EnteringKeepsTheOwedMaximisedForTheLeave", kPageFromMaximized, false, true, {true, true, false, true}},
    {"StayingKeepsTheOwedMaximised", kUser, true, true, {false, true, false, true}},
    {"AWindowThatLeftByItselfIsOwedNothingMore", kNobody, false, true, {false, false, false, false}},
    {"NothingToDo", kNobody, false, false, {}},
};

class UpdateWindow : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateWindow, CarriesTheHoldersOutOnTheWindow) {
  const UpdateCase& c = GetParam();
  EXPECT_EQ(update_window(c.holders, c.window_full_screen, c.leave_to_maximized), c.update);
}

INSTANTIATE_TEST_SUITE_P(Holders, UpdateWindow, ::testing::ValuesIn(kUpdateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowChangeCause, NamesWhatTheWindowDidByItself) {
  struct Row {
    FullScreenHolders holders;
    bool window_full_screen;
    std::optional<FullScreenCause> cause;
  };
  // A cause is named just where the window and the holders disagree. Full screen with no holder
  // means the window entered by itself, and a holder without full screen means it left. Where they
  // agree there is no cause, so a change carried out for a holder isn't taken for a new one.
  const Row rows[] = {
      {kNobody, true, C::WindowEnteredFullScreen}, {kUser, false, C::WindowLeftFullScreen},
      {kPage, false, C::WindowLeftFullScreen},     {kBoth, true, std::nullopt},
      {kUser, true, std::nullopt},                 {kNobody, false, std::nullopt},
  };
  // The rows have no names, so a failure prints the user, page and window flags as digits: kUser
  // with a window out of full screen reads 100.
  for (const Row& row : rows)
    EXPECT_EQ(window_change_cause(row.holders, row.window_full_screen), row.cause)
        << row.holders.user << row.holders.page << row.window_full_screen;
}

}  // namespace
}  // namespace oru::window_behaviour
