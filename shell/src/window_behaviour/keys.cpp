/*
 * Turns key chords and the mouse's history buttons into browser actions: chords through one
 * constant table, buttons through a small rule of their own. Nothing here keeps state, so a caller
 * passes in whether a page holds full screen.
 */
#include "window_behaviour/keys.h"

#include <algorithm>
#include <array>

namespace oru::window_behaviour {

namespace {

constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrlShift{.ctrl = true, .shift = true};
constexpr Modifiers kAlt{.alt = true};

// Several chords may share an action, but each chord may stand here only once: the lookup stops at
// the first match, so a second row for it would never be found.
constexpr std::array kBindings{
    KeyBinding{{Key::F5, kNone}, BrowserAction::Reload},
    KeyBinding{{Key::R, kCtrl}, BrowserAction::Reload},
    KeyBinding{{Key::F5, kShift}, BrowserAction::ReloadBypassingCache},
    KeyBinding{{Key::F5, kCtrl}, BrowserAction::ReloadBypassingCache},
    KeyBinding{{Key::R, kCtrlShift}, BrowserAction::ReloadBypassingCache},
    KeyBinding{{Key::Left, kAlt}, BrowserAction::Back},
    KeyBinding{{Key::Right, kAlt}, BrowserAction::Forward},
    KeyBinding{{Key::P, kCtrl}, BrowserAction::Print},
    KeyBinding{{Key::F11, kNone}, BrowserAction::ToggleFullScreen},
    KeyBinding{{Key::Escape, kNone}, BrowserAction::LeavePageFullScreen},
    KeyBinding{{Key::F6, kNone}, BrowserAction::NextPane},
    KeyBinding{{Key::F6, kShift}, BrowserAction::PreviousPane},
};

}  // namespace

std::span<const KeyBinding> key_bindings() { return kBindings; }

std::optional<BrowserAction> action_for_key(KeyChord chord) {
  // The whole chord is compared, modifiers included: Ctrl+Shift+F5 matches neither the Shift nor
  // the Ctrl row of F5 and gives no action.
  const auto found = std::ranges::find(kBindings, chord, &KeyBinding::chord);
  if (found == kBindings.end()) return std::nullopt;
  return found->action;
}

bool binding_active(const KeyBinding& binding, bool page_full_screen) {
  return binding.action != BrowserAction::LeavePageFullScreen || page_full_screen;
}

ButtonUse use_of_mouse_button(MouseButton button, ButtonPhase phase) {
  if (button == MouseButton::Other) return {};
  // Press and double click are taken without an action, so that one click does not move twice.
  if (phase != ButtonPhase::Release) return {true};
  return {true, button == MouseButton::Back ? BrowserAction::Back : BrowserAction::Forward};
}

}  // namespace oru::window_behaviour
