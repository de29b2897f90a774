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
  next.return_maximized = holds && (held ? holders.return_maximized : window_maximized);
  return {next, holds, end_page, held && !holds && holders.return_maximized};
}

}  // namespace oru::window_behaviour
