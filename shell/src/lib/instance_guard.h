#pragma once
// The single-instance guard as an extension of the window shell.
#include <string>
#include <vector>

#include "window_shell/shell.h"

namespace oru::instance_guard {

// Called on the UI thread when a later start hands over its arguments, directory and the
// desktop's activation token of that start (empty when it had none).
using LaterStartCallback = void (*)(const shell::AppHandle& app, const std::vector<std::string>& arguments,
                                    const std::string& working_directory, const std::string& activation_token);

// In a later instance, the set-up forwards the start and ends the process with status 0.
shell::Extension guard_extension(LaterStartCallback on_later_start);

// Restores the main window if minimised, shows it, raises it and gives it the focus with the
// activation token. Arguments and directory are not used; nothing happens before the window exists.
void bring_main_window_forward(const shell::AppHandle& app, const std::vector<std::string>& arguments,
                               const std::string& working_directory, const std::string& activation_token);

}  // namespace oru::instance_guard
