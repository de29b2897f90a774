#pragma once
// Handing addresses over to the system's default handler: what a mail program is given, which
// addresses are too long to pass, how many hand-overs run and how often a page may ask, and how
// an address appears in a diagnostic line. No Qt and no system calls: the opener is given the
// system's hand-over, a way to run work off the caller's thread, a clock and a line writer.
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "result/result.h"

namespace oru::navigation {

// A mailto: address without its attach and attachment fields (names in any case, also
// percent-encoded): some mail programs attach the file that such a field names. Fields are
// everything after the first "?", split at "&", as the simplest mail program reads them.
// Every other address, and the rest of this one, comes back byte for byte.
std::string without_mail_attachments(std::string_view address);

// Refuses an address longer than `longest` bytes, the most the system's handler can be given.
Status fits_hand_over(std::string_view address, std::size_t longest);

// An address as a diagnostic line shows it: at most this many characters, then "…".
inline constexpr std::size_t kDiagnosticAddressLength = 2000;
std::string address_for_diagnostics(std::string_view address);

// How an opener's lines name what it hands over: addresses for the browser and the other
// programs of the desktop, or folders for the file manager.
enum class HandedOver { Addresses, Folders };

// The line for one hand-over that failed: `shown` is address_for_diagnostics of it.
std::string failed_hand_over_line(HandedOver what, std::string_view shown, std::string_view reason);
// The line that reports `count` hand-overs dropped by the bounds below.
std::string dropped_line(HandedOver what, int count);

// --- Bounds on what a page may hand over -------------------------------------------------

using HandOverClock = std::chrono::steady_clock;

inline constexpr int kMostRunningHandOvers = 3;
inline constexpr int kMostHandOversPerSecond = 5;
// The same address again within this time joins the hand-over already started.
inline constexpr std::chrono::seconds kCoalesceTime{1};
// A handler that has not ended after this long (xdg-open may wait for the program it started)
// no longer takes one of the running places.
inline constexpr std::chrono::seconds kLongestRunningPlace{10};

enum class HandOverVerdict { Start, Coalesce, Drop };

struct StartedHandOver {
  HandOverClock::time_point at;
  std::size_t address_key;  // hand_over_key of the address
};

std::size_t hand_over_key(std::string_view address);

// What becomes of an address asked for at `now`, given the hand-overs started before (at least
// the last kMostHandOversPerSecond of them, in any order) and how many still run: the same
// address started less than kCoalesceTime ago coalesces with it; otherwise it is dropped while
// kMostRunningHandOvers run or kMostHandOversPerSecond started in the last second; else it starts.
HandOverVerdict judge_hand_over(std::span<const StartedHandOver> started, int running, std::string_view address,
                                HandOverClock::time_point now);

// --- The opener ---------------------------------------------------------------------------

struct SystemHandOver {
  std::function<Status(const std::string&)> open;  // blocks until the system has taken the address
  std::size_t longest = 0;                         // the longest address `open` can be given, in bytes
};

struct OpenerClock {
  std::function<HandOverClock::time_point()> now = HandOverClock::now;
  std::function<void(HandOverClock::time_point)> sleep_until;  // default: the calling thread sleeps
};

using WriteLine = std::function<void(const std::string&)>;     // default: a line on standard error
using RunElsewhere = std::function<void(std::function<void()>)>;  // runs a job on another thread

// Hands a page's addresses (or the folders the user asks for) to the system within the bounds
// above. The system's hand-over, and the report of dropped ones (one line once a second has
// passed without a drop), run as jobs through `run_elsewhere`; a failure is one line naming the
// address or folder and the reason, worded for `what`.
class BrowserOpener {
 public:
  explicit BrowserOpener(SystemHandOver system, WriteLine write_line = {}, OpenerClock clock = {},
                         HandedOver what = HandedOver::Addresses);

  // Called from one thread (the UI thread); decides at once and never waits for a job.
  HandOverVerdict hand_over(std::string address, const RunElsewhere& run_elsewhere);

 private:
  struct Shared;
  struct RunningPlace {
    HandOverClock::time_point since;
    std::shared_ptr<const std::atomic<bool>> ended;  // none: never taken

    bool taken(HandOverClock::time_point now) const;
  };

  int running(HandOverClock::time_point now) const;

  std::shared_ptr<Shared> shared_;
  std::array<StartedHandOver, kMostHandOversPerSecond> started_{};
  std::size_t start_count_ = 0;
  std::array<RunningPlace, kMostRunningHandOvers> running_{};
};

}  // namespace oru::navigation
