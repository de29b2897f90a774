#pragma once
// The window-state keeper as an extension of the window shell.
#include <string>

#include "window_shell/shell.h"
#include "window_state/record.h"

namespace oru::window_state {

struct KeeperOptions {
  StateMask flags = StateMask::All;
  std::string file_name = ".window-state.json";
};

// Size, position, maximised, decorations and full screen; not visibility.
KeeperOptions program_keeper_options();

shell::Extension keeper_extension(KeeperOptions options);

}  // namespace oru::window_state
