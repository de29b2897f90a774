// A separate process for the guard's tests.
//   probe first <identifier>         take the guard, print "ready", print "delivered" per request, wait to be killed
//   probe later <identifier> [args]  start as the program does and print the outcome
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "instance_guard/transport.h"
#include "probe_output.h"

using namespace oru::instance_guard;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string_view mode = argv[1];
  const std::string_view identifier = argv[2];
  if (mode == "first") {
    oru::Result<GuardOutcome> started = guard_start(identifier, {});
    if (!started || started->role != GuardRole::First) {
      say(outcome_name(started));
      return 3;
    }
    if (!guard_listen(*started->guard, [](ForwardedStart, std::string) { say("delivered"); })) return 4;
    say("ready");
    ::alarm(120);  // never outlive a test that forgot it
    for (;;) ::pause();
  }
  if (mode == "later") {
    say(outcome_name(guard_start(identifier, current_start_info(argc, argv))));
    return 0;
  }
  return 2;
}
