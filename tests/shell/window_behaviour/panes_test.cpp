/*
 * Covers how the keyboard moves between the page, the prompt bar and the download strip, and how
 * keys work inside the prompt bar. next_pane cycles through the panes that are shown. Within the
 * bar, bar_key turns a key, the focused answer and the number of answers into an action, and
 * bar_key_taking uses that action to say whether the bar keeps the key from the page and at which
 * moment it acts.
 */
#include "window_behaviour/panes.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

// The starting pane needn't be among the shown ones, as it may have vanished while it had the
// focus.
struct PaneCase {
  const char* name;
  Pane from;
  PanesShown shown;
  bool backward;
  Pane to;
};

constexpr PanesShown kNone{};
constexpr PanesShown kBar{.prompt_bar = true};
constexpr PanesShown kStrip{.download_strip = true};
constexpr PanesShown kBoth{.prompt_bar = true, .download_strip = true};

const PaneCase kPaneCases[] = {
    {"NothingShownThePageKeepsIt", Pane::Page, kNone, false, Pane::Page},
    {"NothingShownBackwardToo", Pane::Page, kNone, true, Pane::Page},
    {"PageToBar", Pane::Page, kBar, false, Pane::PromptBar},
    {"BarBackToPage", Pane::PromptBar, kBar, false, Pane::Page},
    {"PageToStripWithoutBar", Pane::Page, kStrip, false, Pane::DownloadStrip},
    {"StripBackToPage", Pane::DownloadStrip, kStrip, false, Pane::Page},
    {"PageBarStripPage1", Pane::Page, kBoth, false, Pane::PromptBar},
    {"PageBarStripPage2", Pane::PromptBar, kBoth, false, Pane::DownloadStrip},
    {"PageBarStripPage3", Pane::DownloadStrip, kBoth, false, Pane::Page},
    {"BackwardPageToStrip", Pane::Page, kBoth, true, Pane::DownloadStrip},
    {"BackwardStripToBar", Pane::DownloadStrip, kBoth, true, Pane::PromptBar},
    {"BackwardBarToPage", Pane::PromptBar, kBoth, true, Pane::Page},
    {"BackwardPageToBarAlone", Pane::Page, kBar, true, Pane::PromptBar},
    // The pane that had the focus went (the bar answered): the cycle goes on from its place.
    {"FromAGoneBarToTheStrip", Pane::PromptBar, kStrip, false, Pane::DownloadStrip},
    {"FromAGoneBarToThePage", Pane::PromptBar, kNone, false, Pane::Page},
    {"FromAGoneStripBackwardToTheBar", Pane::DownloadStrip, kBar, true, Pane::PromptBar},
};

class NextPane : public ::testing::TestWithParam<PaneCase> {};

// The order is page, bar, strip and round again, with hidden panes passed over. With both shown,
// going backward from the page lands on the strip. From a bar that has gone, going forward with
// the strip shown still finds the strip, because the search starts at the bar's place in the
// order.
TEST_P(NextPane, F6CyclesTheShownPanes) {
  const PaneCase& c = GetParam();
  EXPECT_EQ(next_pane(c.from, c.shown, c.backward), c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, NextPane, ::testing::ValuesIn(kPaneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Here focused is an index into the answers, counted from 0.
struct KeyCase {
  const char* name;
  BarKey key;
  int focused;
  BarKeyAction action;
};

using K = BarKeyAction::Kind;
// Three answers, as the bar shows them: Allow (0), Block (1), Not now (2).
const KeyCase kKeyCases[] = {
    {"TabToTheNext", BarKey::Tab, 0, {K::Focus, 1}},
    {"TabRoundFromTheLast", BarKey::Tab, 2, {K::Focus, 0}},
    {"BackTabToThePrevious", BarKey::BackTab, 1, {K::Focus, 0}},
    {"BackTabRoundFromTheFirst", BarKey::BackTab, 0, {K::Focus, 2}},
    {"EnterGivesTheFocusedAnswer", BarKey::Enter, 0, {K::Choose, 0}},
    {"SpaceGivesTheFocusedAnswer", BarKey::Space, 1, {K::Choose, 1}},
    {"EnterOnNotNow", BarKey::Enter, 2, {K::Choose, 2}},
    {"EscapeIsNotNowWhereverTheFocus", BarKey::Escape, 0, {K::NotNow, 0}},
    {"EscapeFromBlock", BarKey::Escape, 1, {K::NotNow, 0}},
    {"OtherKeysAreNotTheBars", BarKey::Other, 1, {K::PassOn, 0}},
};

class BarKeys : public ::testing::TestWithParam<KeyCase> {};

// With 3 answers, Tab from 2 wraps to 0 and BackTab from 0 wraps to 2. For NotNow and PassOn the
// index carries no meaning and must be 0: Escape with answer 1 focused gives {NotNow, 0}, not 1.
TEST_P(BarKeys, OnThreeAnswers) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(bar_key(c.key, c.focused, 3), c.action);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BarKeys, WhichTheBarTakesAndWhen) {
  // The two flags of the taking are whether the bar keeps the key and whether it acts on release
  // instead of on the press. Space is the one key here that waits for the release.
  const struct {
    const char* name;
    BarKey key;
    int answers;
    BarKeyTaking taking;
  } cases[] = {
      {"Tab among the answers", BarKey::Tab, 3, {true, false}},
      {"Tab while no answer takes input: kept from the page", BarKey::Tab, 0, {true, false}},
      {"Shift+Tab while no answer takes input", BarKey::BackTab, 0, {true, false}},
      {"Enter on an answer, when pressed", BarKey::Enter, 3, {true, false}},
      {"Space on an answer, when let go", BarKey::Space, 3, {true, true}},
      {"Space while no answer takes input: not the bar's", BarKey::Space, 0, {false, false}},
      {"Escape, when pressed", BarKey::Escape, 0, {true, false}},
      {"another key", BarKey::Other, 3, {false, false}},
  };
  // Taking depends on the key as well as on its action. With no answers Tab yields PassOn, yet it
  // is still kept, so the focus doesn't slip into the page; Space in the same state is let
  // through.
  for (const auto& c : cases)
    EXPECT_EQ(bar_key_taking(c.key, bar_key(c.key, 0, c.answers)), c.taking) << c.name;
}

// A count of 0 must not reach the wrapping arithmetic: Tab gives PassOn rather than a focus on an
// answer that doesn't exist. Escape needs no answer to point at, so it still works.
TEST(BarKeys, WithoutAnswersOnlyEscapeCounts) {
  EXPECT_EQ(bar_key(BarKey::Escape, 0, 0), (BarKeyAction{K::NotNow, 0}));
  for (BarKey key : {BarKey::Tab, BarKey::BackTab, BarKey::Enter, BarKey::Space, BarKey::Other})
    EXPECT_EQ(bar_key(key, 0, 0), (BarKeyAction{K::PassOn, 0}));
}

}  // namespace
}  // namespace oru::window_behaviour
