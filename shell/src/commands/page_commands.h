#pragma once
// The program's own page commands: site_url and check_site.
#include "window_shell/shell.h"

namespace oru::commands {

// Answers site_url at once and check_site from the task runtime; any other
// name is not ours (false).
bool handle_page_command(const shell::AppHandle& app, const shell::CommandRequest& request, shell::Responder respond);

}  // namespace oru::commands
