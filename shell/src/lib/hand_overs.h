#pragma once
// The hand-overs that the navigation decisions ask for: to the system's default handler
// and to the main window.
#include <optional>

#include "navigation/hand_over.h"
#include "window_shell/shell.h"

namespace oru::navigation {

// The program's openers, made by the extension below: addresses and folders, each with its
// own bounds and words. Until the extension has set them up, nothing is handed over.
struct SystemOpeners {
  std::optional<BrowserOpener> addresses;
  std::optional<BrowserOpener> folders;
};

// Serialises the address and hands it to the system's default handler on the
// blocking pool, within the opener's bounds; returns at once. A failure is one line
// on standard error.
void open_in_browser(const shell::AppHandle& app, SystemOpeners& openers, const url::Url& address);

// Hands a folder (a UTF-8 path) to the system's default handler, which shows it in the file
// manager; like open_in_browser, at once and within bounds of the same size counted apart, a
// failure one line on standard error that names the folder as a folder.
void open_folder(const shell::AppHandle& app, SystemOpeners& openers, const std::string& folder);

// Loads the address in the main window, from the UI thread's queue; dropped silently when
// there is no window.
void open_in_main_window(const shell::AppHandle& app, const url::Url& address);

// The extension that makes the system's default handler available to the program.
shell::Extension browser_opener_extension(std::shared_ptr<SystemOpeners> openers);

}  // namespace oru::navigation
