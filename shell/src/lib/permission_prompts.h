#pragma once
// The permissions of the main window: the glue between the window shell's requests and bar, the
// decision and the remembered answers.
#include <memory>

#include "window_shell/shell.h"

namespace oru::permissions {

// The permissions' state: the site address, the remembered answers and their file, the queue
// of questions. One for the program, shared by the extension and the handlers below.
struct Prompts;
std::shared_ptr<Prompts> make_prompts(url::Url site);

// Loads the remembered answers when the application is built, tells the window's engine
// what they give (so that pages see "granted" or "denied" before they ask) and writes whatever
// is still unwritten when the application exits.
shell::Extension prompts_extension(std::shared_ptr<Prompts> prompts);

// The main web view's handler for every permission request: the decision, and the bar where it
// asks.
decltype(shell::WebViewHandlers::permission) permission_handler(shell::AppHandle app, std::shared_ptr<Prompts> prompts);
// The same decision without asking: what a request gets now from the remembered answers.
decltype(shell::WebViewHandlers::permission_now) permission_now_handler(shell::AppHandle app,
                                                                        std::shared_ptr<Prompts> prompts);

// The page's context menu on the remembered answers of the page's origin, each with its reset.
decltype(shell::WebViewHandlers::site_permissions) site_permissions_handler(shell::AppHandle app,
                                                                            std::shared_ptr<Prompts> prompts);

// What the desktop's notification service gets from the program: the default action's label,
// a click on a notification brings the main window forward by `bring_forward`, and when the
// service comes or goes the remembered notification answers are decided again.
shell::NotificationSettings notification_settings(
    std::shared_ptr<Prompts> prompts,
    std::function<void(const shell::AppHandle&, const std::string& activation_token)> bring_forward);

}  // namespace oru::permissions
