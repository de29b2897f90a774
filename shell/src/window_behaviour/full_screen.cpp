/*
 * Decides what full screen should be from who holds it, without touching the window. A change seen
 * on the window becomes a cause, a cause turns the old holders into new ones, and the new holders
 * are compared with the window to get the update to carry out. The caller keeps the holders and
 * the owed maximised state between calls.
 */
#include "window_behaviour/full_screen.h"

namespace oru::window_behaviour {

FullScreenStep next_full_screen(FullScreenHolders holders, FullScreenCause cause, bool window_maximized) {
  FullScreenHolders next = holders;
  bool end_page = false;
  switch (cause) {
    case FullScreenCause::PageEnters:
      next.page = true;
      break;
    case FullScreenCause::PageLeaves:
      next.page = false;
      break;
    case FullScreenCause::UserToggles:
      // F11 in any full screen leaves it altogether, as in a browser.
      if (holders.user || holders.page) {
        next = {};
        end_page = holders.page;
      } else {
        next.user = true;
      }
      break;
    case FullScreenCause::EscapePressed:
      // Only the page's hold ends, so a window the user also put in full screen stays there.
      next.page = false;
      end_page = holders.page;
      break;
    case FullScreenCause::WindowEnteredFullScreen:
      if (!holders.page) next.user = true;
      break;
    case FullScreenCause::WindowLeftFullScreen:
      next = {};
      end_page = holders.page;
      break;
  }
  const bool held = holders.user || holders.page;
  const bool holds = next.user || next.page;
  // The maximised state is taken only as full screen begins and then carried along, since the
  // window may no longer report it. Example: F11 on a maximised window stores true, a page
  // entering keeps it, and the next F11 clears both holders and returns maximize as true.
  next.return_maximized = holds && (held ? holders.return_maximized : window_maximized);
  return {next, holds, end_page, held && !holds && holders.return_maximized};
}

WindowUpdate update_window(FullScreenHolders holders, bool window_full_screen, bool leave_to_maximized) {
  const bool wanted = holders.user || holders.page;
  // Leaving is what the owed maximised state was for, also where the window has left already.
  const bool maximize = !wanted && leave_to_maximized;
  if (window_full_screen == wanted) return {false, wanted, false, wanted && leave_to_maximized};
  return {true, wanted, maximize, wanted && leave_to_maximized};
}

// A window that already matches its holders gives no cause, so carrying out an update does not
// feed back as a new change.
std::optional<FullScreenCause> window_change_cause(FullScreenHolders holders, bool window_full_screen) {
  const bool held = holders.user || holders.page;
  if (window_full_screen && !held) return FullScreenCause::WindowEnteredFullScreen;
  if (!window_full_screen && held) return FullScreenCause::WindowLeftFullScreen;
  return std::nullopt;
}

}  // namespace oru::window_behaviour
