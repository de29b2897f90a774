#pragma once
#include "window_shell/shell.h"

class QWebEngineProfile;

namespace oru::shell {

// Makes the web view's profile, with the window and from its entry; the application keeps it
// until the end, after the window.
QWebEngineProfile* make_profile(const AppHandle& app, const config::WindowEntry& entry);

// Registers the custom scheme; must run before the QApplication exists.
void register_local_scheme();

}  // namespace oru::shell
