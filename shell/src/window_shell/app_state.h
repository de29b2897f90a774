#pragma once
// The application's state, shared by the window shell's start-up and its one window.
#include <QPointer>
#include <QThreadPool>
#include <memory>
#include <mutex>
#include <vector>

#include "window_behaviour/painting.h"
#include "window_shell/shell.h"

class QApplication;
class QWebEngineProfile;

namespace oru::shell {

class ShellWindow;
class SchemeHandler;
class DesktopNotifications;

struct AppState {
  // The loop's own objects are gone after the exit event; a build that failed leaves ui_context.
  ~AppState();

  config::ConfigContext context;
  ProcessInfo process;
  Builder builder;

  std::vector<char*> qt_arguments;  // the program's own and Qt's, for the application's life
  int qt_argument_count = 0;
  std::unique_ptr<QApplication> qt_app;
  QPointer<QObject> ui_context;  // target for work posted from other threads
  std::mutex post_mutex;         // guards ui_context against the shutdown

  std::unique_ptr<QThreadPool> blocking_pool;

  // UI thread only.
  QPointer<ShellWindow> window;  // the program's one window, once it is created; closed, it awaits deletion
  window_behaviour::Painting painting = window_behaviour::Painting::EngineDefault;
  QWebEngineProfile* profile = nullptr;
  SchemeHandler* scheme_handler = nullptr;
  DesktopNotifications* notifications = nullptr;  // owned by the profile
};

AppHandle handle_of(const std::shared_ptr<AppState>& state);

// Qt's and the engine's own texts in the user's language, from Qt's translation catalogues.
void install_translations(QApplication& app);

}  // namespace oru::shell
