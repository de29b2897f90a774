#pragma once
#include "window_shell/shell.h"

namespace oru {

// The program's parts in the order the shell sets them up: the single-instance
// guard, the window-state keeper, the browser opener; then the page commands
// and the set-up step.
shell::Builder make_program_builder();

// The whole life of the process: assemble the shell, create the configuration,
// run the event loop. Ends the process.
[[noreturn]] void run_shell(int argc, char** argv);

// The same with the given parts: creates the configuration on a thread with an 8 MiB
// stack, builds the application and runs it. Every failure is a fatal stop.
[[noreturn]] void run_program(shell::Builder builder, int argc, char** argv);

}  // namespace oru
