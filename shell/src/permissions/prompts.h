#pragma once
// The permission prompts of the main window: the glue between the window shell's undecided
// requests and bar, the rule for them and the remembered answers.
#include "window_shell/shell.h"

namespace oru::permissions {

// Loads the remembered answers when the application is built, tells each new window's engine
// what they are (so that pages see "granted" or "denied" before they ask) and writes whatever
// is still unwritten when the application exits.
shell::Extension prompts_extension();

// The main web view's handler for requests that the permission handler left undecided.
decltype(shell::WebViewHandlers::undecided_permission) undecided_permission_handler(shell::AppHandle app,
                                                                                    url::Url site);

// What the desktop's notification service gets from the program: the default action's label,
// and a click on a notification brings the main window forward by `bring_forward`.
shell::NotificationSettings notification_settings(
    std::function<void(const shell::AppHandle&, const std::string& activation_token)> bring_forward);

}  // namespace oru::permissions
