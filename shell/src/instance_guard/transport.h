#pragma once
// The single-instance guard's system side, one implementation per OS
// (transport_posix.cpp, transport_win32.cpp) behind these declarations.
//
// Use:
//   auto started = guard_start(identifier, current_start_info(argc, argv));
//   an error  -> started.error() says what failed, with the system's text; this
//                start must not run (on Linux also: a first instance holds the lock
//                and its socket did not come back in time).
//   First     -> guard_listen(*started->guard, deliver); keep the guard until
//                the exit event, then reset it (that releases everything).
//   Forwarded -> the start went to the first instance; end the process with status 0.
//   Unguarded -> run as a full instance without a guard (Windows only: the lock
//                exists, its holder's message window does not yet).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "instance_guard/request.h"
#include "result/result.h"

namespace oru::instance_guard {

// How long a later start waits for the first instance to take its request.
inline constexpr int kForwardTimeoutMs = 10000;

// What a later start sends to the first instance.
struct StartInfo {
  std::uint64_t tag = kForwardTag;
  std::string payload;           // build_forward_payload(...)
  // The desktop's activation token of this start (Linux; empty on Windows, where the later start
  // allows the first to take the foreground instead); the first instance's window comes forward
  // with it.
  std::string activation_token;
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

enum class GuardRole { First, Forwarded, Unguarded };

struct GuardOutcome {
  GuardRole role = GuardRole::First;
  GuardHandle guard;  // First only
};

// Takes the lock named by `identifier` or hands `later_start` to the instance
// that holds it (waiting at most kForwardTimeoutMs for its answer; a failure is
// one warning line on standard error and still gives Forwarded).
Result<GuardOutcome> guard_start(std::string_view identifier, const StartInfo& later_start);

// Called once per decoded request of a later start. Linux: on the guard's
// receiver thread, the answer goes back once it returns, so it should only post
// the work to the UI thread. Windows: on the thread that owns the message window
// (the one that called guard_start); the token is always empty there.
using DeliverFn = std::function<void(ForwardedStart start, std::string activation_token)>;

// Starts delivering requests to `deliver`. Requests that arrive before this are answered and dropped (Windows)
// or wait for it (Linux).
Status guard_listen(Guard& guard, DeliverFn deliver);

// The later start's warning: one line on standard error naming the time-out and the system error.
void warn_forward_failed(long error_code, std::string_view error_text);

}  // namespace oru::instance_guard
