#include "lib/instance_guard.h"

#include <cstdio>
#include <cstdlib>

#include "instance_guard/transport.h"

namespace oru::instance_guard {

namespace {
// The first instance's OS objects, kept with the application until its exit event.
struct HeldGuard {
  GuardHandle guard;
};

}  // namespace

shell::Extension guard_extension(LaterStartCallback on_later_start) {
  auto held = std::make_shared<HeldGuard>();
  shell::Extension ext;
  ext.name = "single-instance";
  ext.setup = [on_later_start, held](const shell::AppHandle& app, const config::AppConfig& config) -> shell::Status {
    const shell::ProcessInfo& process = shell::process_info(app);
    Result<GuardOutcome> started = guard_start(config.identifier, current_start_info(process.argc, process.argv));
    // A start that cannot be sure it is alone stops here (status 101), before any window.
    if (!started) return Error{started.error()};
    switch (started->role) {
      case GuardRole::Forwarded:
        // No window or other shell object exists yet: nothing to clean up.
        std::fflush(nullptr);
        std::_Exit(0);
      case GuardRole::Unguarded:
        return shell::success();
      case GuardRole::First:
        break;
    }
    held->guard = std::move(started->guard);
    const Status listening = guard_listen(*held->guard, [app, on_later_start](ForwardedStart start, std::string token) {
      shell::post_to_ui(app, [app, on_later_start, start = std::move(start), token = std::move(token)] {
        on_later_start(app, start.arguments, start.working_directory, token);
      });
    });
    return listening;
  };
  ext.exit = [held](const shell::AppHandle&) { held->guard.reset(); };
  return ext;
}

void bring_main_window_forward(const shell::AppHandle& app, const std::vector<std::string>&, const std::string&,
                               const std::string& activation_token) {
  // Each step is tried even when the one before it failed; before the window exists and once it
  // is closed, none does anything.
  shell::unminimize(app);
  shell::show(app);
  shell::set_focus(app, activation_token);
}

}  // namespace oru::instance_guard
