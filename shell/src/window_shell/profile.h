#pragma once
#include "window_shell/shell.h"

class QWebEngineProfile;

namespace oru::shell {

// The profile shared by every web view, created with the first window.
QWebEngineProfile* shared_profile(const AppHandle& app, const config::WindowEntry& first_entry);

// Registers the custom scheme; must run before the QApplication exists.
void register_local_scheme();

}  // namespace oru::shell
