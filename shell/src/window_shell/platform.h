#pragma once
// What the window shell does differently on Linux and on Windows: a file of each per role.
#include <string_view>
#include <vector>

#include "window_behaviour/painting.h"
#include "window_shell/shell.h"

class QApplication;
class QIcon;
class QWebEngineProfile;
class QWindow;

namespace oru::shell {

// Delivers the pages' notifications of `profile` to the desktop (the builder's settings).
void install_notifications(const AppHandle& app, QWebEngineProfile* profile);

// Ends the event loop on SIGTERM, SIGINT and SIGHUP so that the exit event runs.
void install_quit_signals(AppState& state);

// Asks the desktop to give the window the focus, with the token of the action that asks for it
// (window_behaviour/desktop.h); activation_*.cpp.
void request_activation(QWindow& window, std::string_view activation_token);

// Adds to Qt's arguments the theme that gives the desktop's own file chooser where it has one
// (desktop_dialogs_*.cpp); before the QApplication exists.
void add_desktop_dialogs_argument(std::vector<char*>& arguments);
// How the window paints its pages (window_behaviour/painting.h), asked once the application
// object exists; the engine's switches follow from it.
window_behaviour::Painting choose_painting(QApplication& app);
// Carries the choice out for Qt's views and the profile's pages: once the engine's context exists
// (it is made with the first profile and reads Qt's renderer then), before the first view is shown.
void paint_views(window_behaviour::Painting painting, QWebEngineProfile& profile);

// The icon every window gets: the installed theme's (Linux) or the program's resource (Windows).
QIcon default_window_icon(const config::AppConfig& config);

}  // namespace oru::shell
