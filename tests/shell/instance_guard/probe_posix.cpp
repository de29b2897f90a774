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

namespace {

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string_view mode = argv[1];
  const std::string_view identifier = argv[2];
  if (mode == "first") {
    GuardOutcome outcome = guard_start(identifier, {});
    if (outcome.role != GuardRole::First) {
      say(role_name(outcome.role));
      return 3;
    }
    if (!guard_listen(*outcome.guard, [](ForwardedStart, std::string) { say("delivered"); }).empty()) return 4;
    say("ready");
    ::alarm(120);  // never outlive a test that forgot it
    for (;;) ::pause();
  }
  if (mode == "later") {
    const GuardOutcome outcome = guard_start(identifier, current_start_info(argc, argv));
    say(outcome.role == GuardRole::Failed ? "failed: " + outcome.error : role_name(outcome.role));
    return 0;
  }
  return 2;
}
