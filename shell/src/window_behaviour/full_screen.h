#pragma once
#include <optional>

// Who holds the window in full screen: the user (F11, the window manager) or a page (an
// element's requestFullscreen()). A page's full screen is the page's: leaving it returns the
// window to what the user had, and the window-state keeper never saves it.

namespace oru::window_behaviour {

struct FullScreenHolders {
  bool user = false;
  bool page = false;
  // The window was maximised when full screen began, so it returns to maximised when full screen
  // ends, also where the window manager dropped the maximised state meanwhile.
  bool return_maximized = false;
  friend bool operator==(const FullScreenHolders&, const FullScreenHolders&) = default;
};

enum class FullScreenCause {
  PageEnters,             // the page's request to show an element full screen
  PageLeaves,             // document.exitFullscreen(), or the element went away
  UserToggles,            // F11
  EscapePressed,          // while a page holds full screen
  WindowEnteredFullScreen,  // the window became full screen by other means (window manager)
  WindowLeftFullScreen,     // the window stopped being full screen by other means
};

struct FullScreenStep {
  FullScreenHolders holders;
  bool window_full_screen = false;  // what the window is to be now
  bool end_page_full_screen = false;  // tell the engine that the page's element left full screen
  bool maximize = false;  // the window leaves full screen to maximised
};

// `window_maximized`: whether the window is maximised as the cause comes (it matters where full
// screen begins: F11 on a maximised window, or a restore of one that was full screen and
// maximised when it was closed).
FullScreenStep next_full_screen(FullScreenHolders holders, FullScreenCause cause, bool window_maximized);

// What the window is made once the holders have changed (a burst of changes is carried out at
// once, to the last holders): full screen while anyone holds it; out of it, maximised again where
// a step said so (FullScreenStep::maximize, owed until full screen is left).
struct WindowUpdate {
  bool change = false;       // the window's full screen changes
  bool full_screen = false;  // to this
  bool maximize = false;     // and it is maximised as it leaves
  bool leave_to_maximized = false;  // still owed to a later leave
  friend bool operator==(const WindowUpdate&, const WindowUpdate&) = default;
};
WindowUpdate update_window(FullScreenHolders holders, bool window_full_screen, bool leave_to_maximized);

// A change of the window's full screen that came from elsewhere (the window manager, a restore)
// as a cause for next_full_screen; none where the window is as the holders have it.
std::optional<FullScreenCause> window_change_cause(FullScreenHolders holders, bool window_full_screen);

}  // namespace oru::window_behaviour
