#pragma once
// Qt side of the window shell; included by the shell's own sources only.
#include <QPointer>
#include <QThreadPool>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "window_shell/shell.h"

class QApplication;
class QIcon;
class QWebEngineProfile;

namespace oru::shell {

class ShellWindow;

struct WindowSlot {
  std::string label;
  QPointer<ShellWindow> window;
  bool open = true;  // false once the user closed it; the widget may still await deletion
};

class SchemeHandler;

struct AppState {
  config::ConfigContext context;
  ProcessInfo process;
  Builder builder;

  std::unique_ptr<QApplication> qt_app;
  QPointer<QObject> ui_context;  // target for work posted from other threads
  std::mutex post_mutex;         // guards ui_context against the shutdown

  std::unique_ptr<QThreadPool> task_pool;
  std::unique_ptr<QThreadPool> blocking_pool;

  std::mutex managed_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> managed_values;

  // UI thread only.
  std::vector<std::shared_ptr<WindowSlot>> windows;
  QWebEngineProfile* profile = nullptr;
  SchemeHandler* scheme_handler = nullptr;
  std::string activation_token;
};

// One window's page: reports what the engine asks and commits to the program's handlers and
// carries out their answers.
class ShellPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ShellPage(QWebEngineProfile* profile, WebViewRef webview, std::shared_ptr<const WebViewHandlers> handlers,
            QObject* parent);

  // The address of the committed top-level document, as the engine reports it.
  const QUrl& committed_address() const { return committed_; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  // A page's console is the page's business, not the program's standard error.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

 private:
  // True where the engine may go on; every other action stops what the engine asked for.
  bool carry_out(const navigation::Action& action);
  void committed(const QUrl& address);
  void answer_permission(const QUrl& requester, Feature feature);

  const WebViewRef webview_;
  // Shared with nobody but kept by pointer: the page's connections outlive no part of it.
  const std::shared_ptr<const WebViewHandlers> handlers_;
  QUrl committed_;
  QUrl last_page_;  // the last committed document that was no about: document
};

class ShellWindow : public QWidget {
  Q_OBJECT
 public:
  ShellWindow(AppHandle app, std::shared_ptr<WindowSlot> slot, WindowBuilder builder);
  ~ShellWindow() override;

  QWebEngineView* view() const { return view_; }
  ShellPage* page() const { return page_; }
  void set_event_sink(std::function<void(const WindowEvent&)> sink) { event_sink_ = std::move(sink); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void install_zoom_shortcuts();

  std::weak_ptr<AppState> app_;
  std::weak_ptr<WindowSlot> slot_;
  QWebEngineView* view_ = nullptr;
  ShellPage* page_ = nullptr;
  std::function<void(const WindowEvent&)> event_sink_;
};

// Connects the page-to-shell bridge of one window's page.
void attach_bridge(const AppHandle& app, ShellWindow* window);

// The profile shared by every web view, created with the first window.
QWebEngineProfile* shared_profile(const AppHandle& app, const config::WindowEntry& first_entry);

// Registers the custom scheme; must run before the QApplication exists.
void register_local_scheme();

// Ends the event loop on SIGTERM, SIGINT and SIGHUP so that the exit event runs.
void install_quit_signals(QApplication& app);

AppHandle handle_of(const std::shared_ptr<AppState>& state);

// The icon every window gets: the installed theme's (Linux) or the program's resource (Windows).
QIcon default_window_icon(const config::AppConfig& config);

}  // namespace oru::shell
