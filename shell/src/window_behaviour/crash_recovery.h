#pragma once
// What the window does when the engine's renderer process of its page ends abnormally (a crash,
// a kill, memory exhausted): it loads the page again at once; a second end soon after shows the
// local "stopped" page with a button to load the page again, instead of loading in a loop.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace oru::window_behaviour {

using Clock = std::chrono::steady_clock;

// A second end within this time of the one before shows the stopped page.
inline constexpr std::chrono::seconds kRepeatedEndWindow{30};
// The stopped page is itself shown again no sooner than this after its own renderer ended
// within kRepeatedEndWindow: a renderer that cannot live must not keep the processor spinning.
inline constexpr std::chrono::seconds kStoppedPageRetryDelay{5};

enum class RecoveryAction { LoadAgain, ShowStoppedPage };

struct Recovery {
  RecoveryAction action;
  std::chrono::milliseconds delay{0};
  friend bool operator==(const Recovery&, const Recovery&) = default;
};

// `previous_end`: when the renderer ended the last time, if it did; `stopped_page_shown`:
// whether the page that was shown is the stopped page itself.
Recovery recover_from_renderer_end(std::optional<Clock::time_point> previous_end, Clock::time_point now,
                                   bool stopped_page_shown);

// Recovery as it goes, over the events of the window's page.
//
// A renderer started after another one ended does not always have the page's scripts when its
// first document commits, and a local page without them has no bridge: the first document of
// each attempt is the warm-up document (the logo, which needs none), the page is the second.
inline constexpr std::string_view kWarmUpAddress = "app://localhost/logo.svg";

enum class RecoveryStage {
  Idle,        // nothing to recover, or the page brought back has loaded
  Pausing,     // an end was seen; the next attempt waits for its pause
  WarmingUp,   // the warm-up document is loading
  LoadingPage  // the page brought back is loading
};

struct RecoveryState {
  RecoveryStage stage = RecoveryStage::Idle;
  std::optional<Clock::time_point> previous_end;
  std::string target;  // the page the current attempt brings back
  int attempt = 0;     // the current attempt; an end replaces it
  bool page_again = false;  // the attempt loads the page that ended again (not the stopped page)
  friend bool operator==(const RecoveryState&, const RecoveryState&) = default;
};

// The renderer of the page ended abnormally; `shown`: the page's address then (empty before its
// first page).
struct RendererEnded {
  Clock::time_point now;
  std::string shown;
};
// A top-level load ended, well or not.
struct LoadFinished {
  bool ok = true;
};
// The pause of attempt `attempt` is over.
struct PauseOver {
  int attempt;
};
using RecoveryEvent = std::variant<RendererEnded, LoadFinished, PauseOver>;

// What the window then does: wait `delay` and report PauseOver{attempt}; load `address`; show
// the note that the page was loaded again.
struct WaitThenResume {
  std::chrono::milliseconds delay;
  int attempt;
  friend bool operator==(const WaitThenResume&, const WaitThenResume&) = default;
};
struct LoadAddress {
  std::string address;
  friend bool operator==(const LoadAddress&, const LoadAddress&) = default;
};
struct ShowReloadedNote {
  friend bool operator==(const ShowReloadedNote&, const ShowReloadedNote&) = default;
};
using RecoveryEffect = std::variant<WaitThenResume, LoadAddress, ShowReloadedNote>;

struct RecoveryStep {
  RecoveryState state;
  std::vector<RecoveryEffect> effects;
};

// `start_address`: what a renderer that ended before its first page brings back.
RecoveryStep next_recovery(const RecoveryState& state, const RecoveryEvent& event, std::string_view start_address);

}  // namespace oru::window_behaviour
