#pragma once
// What a page may do only when the player asks: lock the pointer, open the print dialog. The
// engine asks the program about both without saying whether the user asked, or from which frame
// (it names the top-level origin for every frame's pointer lock), so the window keeps the player's
// last acts in the page itself and decides over them.
#include <chrono>
#include <optional>

namespace oru::window_behaviour {

using Clock = std::chrono::steady_clock;

// A press counts this long, as the engine's own transient user activation does.
inline constexpr std::chrono::seconds kPressLifespan{5};
// After the player closed a print dialog, a page's print() opens none for this long unless the
// player has pressed something in the page since.
inline constexpr std::chrono::seconds kPrintHoldBack{5};

struct PlayerActs {
  // The player's last mouse or key press in the page (Escape aside), as the window saw it, and
  // whether the document it landed in is the site's or the program's own (not a frame of another
  // origin); none until that document has said.
  std::optional<Clock::time_point> last_press;
  std::optional<bool> last_press_on_own_page;
  std::optional<Clock::time_point> last_escape;  // which releases a locked pointer
};

enum class LockAnswer { Allow, Deny, WaitForThePress };

// Pointer lock: only from a recent press in the site's own documents, and after Escape only from
// a press that came after it. A press whose document has not said yet is waited for.
LockAnswer answer_pointer_lock(const PlayerActs& acts, Clock::time_point now);

enum class PrintSource {
  Keys,  // the player's Ctrl+P
  Page,  // a page's print()
};

struct PrintRequest {
  PrintSource source = PrintSource::Page;
  bool from_own_page = false;  // print() of a document of the site or of the program, not of a frame of another origin
};

struct PrintState {
  bool dialog_open = false;
  std::optional<Clock::time_point> last_dismissed;  // when the player last closed a dialog without printing
};

enum class PrintAnswer { ShowDialog, Ignore };

// One dialog at a time; the player's Ctrl+P always; a page's print() never from a frame of
// another origin, and not again soon after the player dismissed a dialog unless the player
// pressed something in the page since.
PrintAnswer answer_print(const PrintRequest& request, const PrintState& state, const PlayerActs& acts,
                         Clock::time_point now);

}  // namespace oru::window_behaviour
