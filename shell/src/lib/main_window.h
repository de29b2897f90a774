#pragma once
// The set-up step that creates the main window, and its title handler.
#include "window_shell/shell.h"

namespace oru {

Status setup_main_window(const shell::AppHandle& app, const url::Url& site);

void apply_page_title(const shell::WebViewRef& webview, const std::string& title);

}  // namespace oru
