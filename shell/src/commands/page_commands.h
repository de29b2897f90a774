#pragma once
// The program's own page commands: site_url and check_site.
#include <functional>

#include "window_shell/shell.h"

namespace oru::commands {

// Answers site_url at once and check_site from the task runtime; any other
// name is not ours (false). Every command answers exactly once.
bool handle_page_command(const shell::AppHandle& app, const shell::CommandRequest& request, shell::Responder respond);

// Answers with what `job` gives, or with the text of what it throws.
void answer_with(const shell::Responder& respond, const std::function<shell::CommandReply()>& job);

}  // namespace oru::commands
