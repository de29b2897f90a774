#pragma once
// The single-instance guard's system side, one implementation per OS
// (transport_posix.cpp, transport_win32.cpp) behind these declarations.
//
// Use:
//   auto outcome = guard_start(identifier, current_start_info(argc, argv));
//   First     -> guard_listen(*outcome.guard, deliver); keep outcome.guard until
//                the exit event, then reset it (that releases everything).
//   Forwarded -> the start went to the first instance; end the process with status 0.
//   Unguarded -> run as a full instance without a guard.
//   Failed    -> outcome.error says what failed, with the system's text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "instance_guard/request.h"

namespace oru::instance_guard {

// How long a later start waits for the first instance to take its request.
inline constexpr int FORWARD_TIMEOUT_MS = 10000;

// What a later start sends to the first instance.
struct StartInfo {
  std::uint64_t tag = FORWARD_TAG;
  std::string payload;           // build_forward_payload(...)
  std::string activation_token;  // lets the first instance take the focus; Linux only
};

// This process's own start. Linux: getcwd, argv, and XDG_ACTIVATION_TOKEN or
// else DESKTOP_STARTUP_ID. Windows: GetCurrentDirectoryW and
// CommandLineToArgvW(GetCommandLineW()); argc and argv are not used.
StartInfo current_start_info(int argc, const char* const* argv);

struct Guard;  // the OS objects of a first instance
void guard_release(Guard* guard);
struct GuardRelease {
  void operator()(Guard* guard) const { guard_release(guard); }
};
// Releasing (reset or destruction) stops receiving, removes the OS objects and
// gives up the lock. On Windows it must happen on the thread that called guard_start.
using GuardHandle = std::unique_ptr<Guard, GuardRelease>;

enum class GuardRole { First, Forwarded, Unguarded, Failed };

struct GuardOutcome {
  GuardRole role = GuardRole::Failed;
  GuardHandle guard;  // First only
  std::string error;  // Failed only
};

// Takes the lock named by `identifier` or hands `later_start` to the instance
// that holds it (waiting at most FORWARD_TIMEOUT_MS; a failure is one warning
// line on standard error and still gives Forwarded).
GuardOutcome guard_start(std::string_view identifier, const StartInfo& later_start);

// Called once per decoded request of a later start. Linux: on the guard's
// receiver thread, the answer goes back once it returns, so it should only post
// the work to the UI thread. Windows: on the thread that owns the message window
// (the one that called guard_start); the token is always empty there.
using DeliverFn = std::function<void(ForwardedStart start, std::string activation_token)>;

// Starts delivering requests to `deliver`. Returns an empty string, or the
// failure's text. Requests that arrive before this are answered and dropped (Windows)
// or wait for it (Linux).
std::string guard_listen(Guard& guard, DeliverFn deliver);

// The later start's warning: one line on standard error naming the time-out and the system error.
void warn_forward_failed(long error_code, std::string_view error_text);

}  // namespace oru::instance_guard
