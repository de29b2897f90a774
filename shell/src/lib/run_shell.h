#pragma once
#include <string_view>

#include "window_shell/shell.h"

namespace oru {

// The program's parts in the order the shell sets them up: the single-instance
// guard, the window-state keeper, the browser opener; then the page commands
// and the set-up step. Every decision is judged against `site`.
shell::Builder make_program_builder(const url::Url& site);

// The site address parsed from `text` (the build's ORU_SITE_URL). A bad value stops the
// program: "ORU_SITE_URL — некорректный адрес: <validation error>", status 101.
url::Url site_address_or_stop(std::string_view text);

// The whole life of the process: parse the site address, assemble the shell, create the
// configuration, run the event loop. Ends the process.
[[noreturn]] void run_shell(int argc, char** argv);

// The same with the given parts: creates the configuration on a thread with an 8 MiB
// stack, builds the application and runs it. Every failure is a fatal stop.
[[noreturn]] void run_program(shell::Builder builder, int argc, char** argv);

}  // namespace oru
