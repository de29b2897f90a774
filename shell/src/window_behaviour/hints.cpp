#include "window_behaviour/hints.h"

namespace oru::window_behaviour {

std::optional<Hint> full_screen_hint(FullScreenHolders before, FullScreenHolders after) {
  // Escape leaves a page's full screen also inside the player's, F11 only the player's.
  if (after.page && !before.page) return Hint::LeavePageFullScreen;
  if (after.user && !before.user && !after.page) return Hint::LeaveUserFullScreen;
  return std::nullopt;
}

}  // namespace oru::window_behaviour
