#pragma once
// The short hints how to leave what covers the screen or holds the pointer, shown for a few
// seconds by the window itself, outside the page, as browsers do.
#include <chrono>
#include <optional>

#include "window_behaviour/full_screen.h"

namespace oru::window_behaviour {

enum class Hint { LeavePageFullScreen, LeaveUserFullScreen, ShowPointer };

inline constexpr std::chrono::milliseconds kHintShown{4000};
// The zoom's percentage after each change, and the note after a crash recovery.
inline constexpr std::chrono::milliseconds kZoomShown{1500};
inline constexpr std::chrono::milliseconds kNoteShown{6000};

// The hint for a change of who holds full screen: a page that takes it is left with Escape, the
// player's own (F11) with F11; leaving, or a change within full screen that adds no holder,
// shows none.
std::optional<Hint> full_screen_hint(FullScreenHolders before, FullScreenHolders after);

}  // namespace oru::window_behaviour
