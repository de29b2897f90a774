#pragma once
// The main web view's navigation and new-window handlers, and the hand-over of
// addresses to the system.
#include <atomic>
#include <memory>

#include "window_shell/shell.h"

namespace oru::navigation {

using OnSite = std::shared_ptr<std::atomic<bool>>;

std::function<shell::NavigationDecision(const url::Url&)> navigation_handler(shell::AppHandle app, OnSite on_site);
std::function<void(const url::Url&)> new_window_handler(shell::AppHandle app);

// Serialises the address and hands it to the system's default handler on the
// blocking pool; returns at once. A failure is one line on standard error.
void open_in_browser(const shell::AppHandle& app, const url::Url& address);

// Loads the address in the window labelled main, through the UI thread; dropped
// silently when there is no such window.
void open_in_main_window(const shell::AppHandle& app, const url::Url& address);

// The extension that makes the system's default handler available to the program.
shell::Extension browser_opener_extension();

}  // namespace oru::navigation
