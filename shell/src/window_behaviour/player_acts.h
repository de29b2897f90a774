#pragma once
// What a page may do only when the player asks: lock the pointer, open the print dialog. The
// engine asks the program about both without saying whether the user asked, or from which frame
// (it names the top-level origin for every frame's pointer lock), so the window keeps the player's
// last acts in the page itself and decides over them.
#include <chrono>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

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

// A press as the window sees it, before the engine, in any of its input widgets.
enum class InputKind { KeyPress, MouseButtonPress, TouchBegin, Other };
struct Input {
  InputKind kind = InputKind::Other;
  bool escape = false;       // the key is Escape
  bool auto_repeat = false;  // a key held down, repeating
};
// What the input is to the player's acts: a press (a key, a button, a touch), Escape, which
// releases a locked pointer and, as in the HTML standard's activation, is no press, or nothing.
enum class Press { None, Act, Escape };
Press press_of(const Input& input);

// The window's own view of the player's presses paired with what the page's documents report:
// the document a press landed in, and the frame of each print() of the engine's.
//
// A report of print() is taken for a request of the engine's that came this near it; an older
// one is the program's own printing (which fires beforeprint too).
inline constexpr std::chrono::seconds kPrintReportAge{1};
// How long a pointer lock waits for the document of the player's press to report it; a press its
// document never reported is nobody's the program knows.
inline constexpr std::chrono::seconds kPressReportWait{1};

struct PrintReport {
  Clock::time_point at;
  bool own_page = false;
  friend bool operator==(const PrintReport&, const PrintReport&) = default;
};

struct ActsState {
  PlayerActs acts;
  std::deque<PrintReport> print_reports;
  int prints_waiting = 0;  // the engine's print requests without their frame's report yet
  int locks_waiting = 0;   // the pointer locks waiting for the press's document
};

// The window saw the player press (Act or Escape) at `now`.
struct WindowSawPress {
  Press press;
  Clock::time_point now;
};
// A new top-level document starts: a press belongs to its document, as the engine's activation.
struct DocumentStarted {};
// A document reported the player's press in it; `own_page`: the site's or the program's own.
struct PressReported {
  bool own_page;
  Clock::time_point now;
};
// A frame reported its print().
struct PrintReported {
  bool own_page;
  Clock::time_point now;
};
// The engine asks to print for a page (it does not say which frame).
struct PrintAsked {
  Clock::time_point now;
};
// The engine asks whether a page may lock the pointer.
struct LockAsked {
  Clock::time_point now;
};
// The wait of kPressReportWait, or of kPrintReportAge, is over.
struct PressWaitOver {
  Clock::time_point now;
};
struct PrintWaitOver {};
using ActsEvent = std::variant<WindowSawPress, DocumentStarted, PressReported, PrintReported, PrintAsked, LockAsked,
                               PressWaitOver, PrintWaitOver>;

// What the window then does: answer every waiting pointer lock; hand a page's print() to the
// print preview's rule (answer_print).
struct AnswerLocks {
  bool allowed;
  friend bool operator==(const AnswerLocks&, const AnswerLocks&) = default;
};
struct PrintFromPage {
  bool own_page;
  friend bool operator==(const PrintFromPage&, const PrintFromPage&) = default;
};
using ActsEffect = std::variant<AnswerLocks, PrintFromPage>;

struct ActsStep {
  ActsState state;
  std::vector<ActsEffect> effects;
  // Whether the waits run now: the window reports PressWaitOver kPressReportWait after the wait
  // began, and PrintWaitOver kPrintReportAge after; a wait that runs on is not begun again.
  bool press_wait = false;
  bool print_wait = false;
};

ActsStep next_acts(const ActsState& state, const ActsEvent& event);

}  // namespace oru::window_behaviour
