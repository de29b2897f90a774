/*
 * Checks which key chords and mouse buttons the browser keeps for itself and which are left to the
 * page. action_for_key looks up a single chord, while key_bindings lists the bound ones, and the
 * tests hold the two together in both directions. binding_active then narrows the list by whether
 * the page is in full screen. Mouse buttons have their own rule, which depends on the phase of the
 * click as well as on the button.
 */
#include "window_behaviour/keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <tuple>

namespace oru::window_behaviour {
namespace {

constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrlShift{.ctrl = true, .shift = true};
constexpr Modifiers kCtrlAlt{.ctrl = true, .alt = true};

// An empty action means that the chord isn't the browser's.
struct KeyCase {
  const char* name;
  KeyChord chord;
  std::optional<BrowserAction> action;
};

const KeyCase kKeyCases[] = {
    {"F5", {Key::F5, kNone}, BrowserAction::Reload},
    {"CtrlR", {Key::R, kCtrl}, BrowserAction::Reload},
    {"ShiftF5", {Key::F5, kShift}, BrowserAction::ReloadBypassingCache},
    {"CtrlF5", {Key::F5, kCtrl}, BrowserAction::ReloadBypassingCache},
    {"CtrlShiftR", {Key::R, kCtrlShift}, BrowserAction::ReloadBypassingCache},
    {"AltLeft", {Key::Left, kAlt}, BrowserAction::Back},
    {"AltRight", {Key::Right, kAlt}, BrowserAction::Forward},
    {"CtrlP", {Key::P, kCtrl}, BrowserAction::Print},
    {"F11", {Key::F11, kNone}, BrowserAction::ToggleFullScreen},
    {"Escape", {Key::Escape, kNone}, BrowserAction::LeavePageFullScreen},
    {"F6", {Key::F6, kNone}, BrowserAction::NextPane},
    {"ShiftF6", {Key::F6, kShift}, BrowserAction::PreviousPane},
    {"CtrlF6", {Key::F6, kCtrl}, std::nullopt},
    // The page's own keys: plain letters and arrows, and chords that differ by one modifier.
    {"R", {Key::R, kNone}, std::nullopt},
    {"P", {Key::P, kNone}, std::nullopt},
    {"Left", {Key::Left, kNone}, std::nullopt},
    {"CtrlLeft", {Key::Left, kCtrl}, std::nullopt},
    {"CtrlAltR", {Key::R, kCtrlAlt}, std::nullopt},
    {"ShiftEscape", {Key::Escape, kShift}, std::nullopt},
    {"AltF5", {Key::F5, kAlt}, std::nullopt},
    {"CtrlShiftP", {Key::P, kCtrlShift}, std::nullopt},
    // A browser's developer tools and page source: nothing here.
    {"F12", {Key::F12, kNone}, std::nullopt},
    {"CtrlShiftI", {Key::I, kCtrlShift}, std::nullopt},
    {"CtrlShiftJ", {Key::J, kCtrlShift}, std::nullopt},
    {"CtrlShiftC", {Key::C, kCtrlShift}, std::nullopt},
    {"CtrlU", {Key::U, kCtrl}, std::nullopt},
};

class ActionForKey : public ::testing::TestWithParam<KeyCase> {};

// Modifiers must match exactly: R is bound with Ctrl and with Ctrl+Shift, but Ctrl+Alt+R gives no
// action.
TEST_P(ActionForKey, GivesTheChordsAction) {
  EXPECT_EQ(action_for_key(GetParam().chord), GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(Chords, ActionForKey, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyBindings, BindEachChordOnceAndAgreeWithTheLookUp) {
  std::set<std::tuple<Key, bool, bool, bool>> seen;
  for (const KeyBinding& b : key_bindings()) {
    // emplace reports false for a chord already in the set, so a chord bound twice fails here,
    // even when both bindings have the same action.
    EXPECT_TRUE(seen.emplace(b.chord.key, b.chord.modifiers.ctrl, b.chord.modifiers.shift, b.chord.modifiers.alt).second);
    EXPECT_EQ(action_for_key(b.chord), b.action);
  }
  // Counts the rows with an action, 12 at present. The rows prove that those chords are bound;
  // equal sizes prove that nothing else is. A new binding therefore needs a row in kKeyCases.
  std::size_t bound_cases = 0;
  for (const KeyCase& c : kKeyCases) bound_cases += c.action.has_value();
  EXPECT_EQ(key_bindings().size(), bound_cases) << "a binding without a case in the table";
}

TEST(KeyBindings, EscapeIsTakenFromThePageOnlyDuringItsFullScreen) {
  for (const KeyBinding& b : key_bindings()) {
    // The flag says whether the page is in full screen. Without it the Escape binding must be
    // inactive, or pages could not use Escape for their own dialogs.
    EXPECT_TRUE(binding_active(b, true));
    EXPECT_EQ(binding_active(b, false), b.chord.key != Key::Escape);
  }
}

TEST(MouseButtons, TheHistoryButtonsMoveOnReleaseAndAreNeverThePages) {
  using enum ButtonPhase;
  // Each use says whether the browser takes the event and which action follows. Press and double
  // click of a history button are taken without an action, so the page doesn't see part of a click
  // that navigates on release. Qt reports the second press of a quick pair as a double click, so
  // that phase has to be taken too.
  const struct {
    MouseButton button;
    ButtonPhase phase;
    ButtonUse use;
  } rows[] = {
      {MouseButton::Back, Release, {true, BrowserAction::Back}},
      {MouseButton::Forward, Release, {true, BrowserAction::Forward}},
      {MouseButton::Back, Press, {true}},
      {MouseButton::Forward, DoubleClick, {true}},
      {MouseButton::Other, Press, {}},
      {MouseButton::Other, Release, {}},
      {MouseButton::Other, DoubleClick, {}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(use_of_mouse_button(row.button, row.phase), row.use)
        << static_cast<int>(row.button) << " " << static_cast<int>(row.phase);
}

}  // namespace
}  // namespace oru::window_behaviour
