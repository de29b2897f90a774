#pragma once
// The set-up step that creates the main window, and its title and permission handlers.
#include <atomic>

#include "window_shell/shell.h"

namespace oru {

shell::Status setup_main_window(const shell::AppHandle& app);

void apply_page_title(const shell::WebViewRef& webview, const std::string& title);

// Microphone only on the site, never the camera; everything else is not ours to decide.
shell::PermissionAnswer decide_permission(shell::PermissionKind kind, bool on_site);

}  // namespace oru
