#pragma once
// Which key or mouse button does what in the main window: the keys a browser user expects.
// There are no developer-tools keys.
#include <optional>
#include <span>

namespace oru::window_behaviour {

// The keys the rule knows: those that carry an action, and those that carry one in browsers
// but none here (F12, I, J, C and U: the developer tools and the page source). Every other key
// belongs to the page.
enum class Key { F5, F6, F11, F12, Escape, Left, Right, C, I, J, P, R, U };

struct Modifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyChord {
  Key key;
  Modifiers modifiers;
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

enum class BrowserAction {
  Reload,
  ReloadBypassingCache,
  Back,
  Forward,
  Print,
  ToggleFullScreen,    // the user's own full screen (F11)
  LeavePageFullScreen,  // ends a page's full screen; the key is the page's otherwise
  NextPane,             // the focus to the next of the page, the permission bar and the download strip (panes.h)
  PreviousPane,
};

struct KeyBinding {
  KeyChord chord;
  BrowserAction action;
};

// Every chord that carries an action, each once.
std::span<const KeyBinding> key_bindings();

// The action of a chord, if it has one.
std::optional<BrowserAction> action_for_key(KeyChord chord);

// Whether the binding's key is taken from the page now: Escape only while a page holds the
// window in full screen, so that games keep their Escape key otherwise.
bool binding_active(const KeyBinding& binding, bool page_full_screen);

enum class MouseButton { Back, Forward, Other };
enum class ButtonPhase { Press, Release, DoubleClick };
// The mouse's history buttons are the window's, not the page's (the engine would move in history
// by itself): each of their events is taken from the engine, and the release moves.
struct ButtonUse {
  bool taken = false;
  std::optional<BrowserAction> action;
  friend bool operator==(const ButtonUse&, const ButtonUse&) = default;
};
ButtonUse use_of_mouse_button(MouseButton button, ButtonPhase phase);

}  // namespace oru::window_behaviour
