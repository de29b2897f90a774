// Windows ends GUI programs through window messages, which Qt turns into close events.
#include "window_shell/platform.h"

namespace oru::shell {
void install_quit_signals(AppState&) {}
}  // namespace oru::shell
