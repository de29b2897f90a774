#pragma once
// What the window does when the engine's renderer process of its page ends abnormally (a crash,
// a kill, memory exhausted): it loads the page again at once; a second end soon after shows the
// local "stopped" page with a button to load the page again, instead of loading in a loop.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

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

// The stopped page's path under the local origin's root, and its address for the page that
// was shown: a web page's serialised address travels in the query parameter "page"; a local page
// (or an address that does not parse) is not named, and "load again" then loads the start page.
inline constexpr std::string_view kStoppedPagePath = "stopped.html";
std::string stopped_page_address(std::string_view shown_address);
bool is_stopped_page(std::string_view address);
// The page that the stopped page at `address` (serialised) names, in the form that
// stopped_page_address gives it; none for any other address.
std::optional<std::string> stopped_page_named_page(std::string_view address);

}  // namespace oru::window_behaviour
