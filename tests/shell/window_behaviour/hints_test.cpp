/*
 * Decides from the holders before and after a change which hint, if any, tells the user how to
 * leave full screen. Just a newly added holder brings a hint.
 */
#include "window_behaviour/hints.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

constexpr FullScreenHolders kNobody{};
constexpr FullScreenHolders kUser{.user = true};
constexpr FullScreenHolders kPage{.page = true};
constexpr FullScreenHolders kBoth{.user = true, .page = true};

TEST(FullScreenHint, OnlyEnteringShowsTheWayOut) {
  // A page entering within the user's full screen names the page's way out, although the user's
  // remains. Going from kBoth to kUser shows nothing, because the user's full screen isn't new.
  const struct {
    const char* name;
    FullScreenHolders before, after;
    std::optional<Hint> hint;
  } cases[] = {
      {"PageEnters", kNobody, kPage, Hint::LeavePageFullScreen},
      {"PageEntersWithinF11", kUser, kBoth, Hint::LeavePageFullScreen},
      {"F11", kNobody, kUser, Hint::LeaveUserFullScreen},
      {"WindowManagerFullScreenDuringThePages", kPage, kPage, std::nullopt},
      {"PageLeavesBackToF11", kBoth, kUser, std::nullopt},
      {"PageLeaves", kPage, kNobody, std::nullopt},
      {"F11Leaves", kUser, kNobody, std::nullopt},
      {"NothingChanges", kUser, kUser, std::nullopt},
      {"F11OverThePagesEndsBoth", kPage, kNobody, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(full_screen_hint(c.before, c.after), c.hint) << c.name;
}

}  // namespace
}  // namespace oru::window_behaviour
