// The program's one window: its creation from the configured entry, with its page and the parts
// around it.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include "navigation/local_origin.h"
#include "window_shell/app_state.h"
#include "window_shell/engine_address.h"
#include "window_shell/failed_load.h"
#include "window_shell/full_screen.h"
#include "window_shell/main_window.h"
#include "window_shell/player_acts.h"
#include "window_shell/print.h"
#include "window_shell/profile.h"
#include "window_shell/prompt_bar.h"
#include "window_shell/screen_pixels.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

// Qt replaces a window's native window once its web view first shows, to switch the window to
// GPU composition. The new native window starts without the widget's maximised or full-screen
// state, so a state set before the first show would never reach the window manager: hand it on.
class NativeStateFilter : public QObject {
 public:
  explicit NativeStateFilter(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::WinIdChange && window_->internalWinId()) {
      const Qt::WindowStates wanted = window_->windowState() & ~Qt::WindowActive;
      QWindow* native = window_->windowHandle();
      if (native && native->windowStates() != wanted) native->setWindowStates(wanted);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
};

}  // namespace

ShellWindow::ShellWindow(AppHandle app, WindowBuilder builder) : app_(app.state) {
  const config::WindowEntry& e = builder.entry;
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(e.title));
  resize(static_cast<int>(e.width), static_cast<int>(e.height));
  if (e.min_width || e.min_height)
    setMinimumSize(static_cast<int>(e.min_width.value_or(0)), static_cast<int>(e.min_height.value_or(0)));
  if (!e.resizable) setFixedSize(size());
  setWindowFlag(Qt::WindowMaximizeButtonHint, e.maximizable);
  setWindowFlag(Qt::WindowMinimizeButtonHint, e.minimizable);
  setWindowFlag(Qt::WindowCloseButtonHint, e.closable);
  if (!e.decorations) setWindowFlag(Qt::FramelessWindowHint, true);

  QColor background(Qt::white);
  if (e.background_color) {
    const auto& c = *e.background_color;
    background = QColor(c[0], c[1], c[2], c[3]);
  }
  QPalette pal = palette();
  pal.setColor(QPalette::Window, background);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new QWebEngineView(this);
  page_ = new ShellPage(make_profile(app, e), std::make_shared<const WebViewHandlers>(std::move(builder.handlers)),
                        view_);
  page_->setBackgroundColor(background);
  hold_error_documents(page_);
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !e.javascript_disabled);
  // Top-level addresses of schemes the engine does not load itself (mailto, tel and the
  // rest) reach acceptNavigationRequest only under this policy, also without a click.
  page_->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
  view_->setPage(page_);
  // The page takes whatever the bar and the strip leave; they keep the height they need.
  layout->addWidget(view_, 1);
  prompt_bar_ = new PromptBarWidget(this, view_);
  setAcceptDrops(e.drag_drop_enabled);
  view_->setAcceptDrops(e.drag_drop_enabled);

  // A question of the page that is going away is not the next page's.
  connect(page_, &QWebEnginePage::loadStarted, prompt_bar_, &PromptBarWidget::page_gone);
  if (app_config(app).global_page_interface) attach_bridge(app, this, e.label);
  if (e.zoom_hotkeys_enabled) install_zoom(this);
  // What a browser gives a page by itself: full screen, clipboard writes, keys, printing, a
  // context menu that works, recovery from a renderer's end, downloads (their strip below the
  // view), and beforeunload on closing.
  // Clipboard writes only from the user's act in the writing document (clipboard_write.cpp).
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  install_clipboard_writes(page_);
  page_->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
  // The engine refuses a window that a frame opens without the user at once, in the renderer;
  // the top-level document's own requests come through WindowOpens.
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  full_screen_ = new FullScreenControl(this, page_);
  player_acts_ = new PlayerActsWatch(
      this, view_,
      [page = page_](const QString& origin) {
        // The documents that may lock the pointer or print are the site's and the program's own.
        return page->decide_permission(PermissionKind::MouseLock, parse_engine_url(QUrl(origin)),
                                       parse_engine_url(page->top_level_address())) == PermissionState::Granted;
      },
      [this](const window_behaviour::PrintRequest& request) { printing_->request(request); });
  printing_ = new PrintControl(this, view_, player_acts_);
  page_->set_player_acts(player_acts_);
  install_browser_keys(this);
  install_context_menu(this);
  install_crash_recovery(this);
  give_page_focus_without_element(this);
  install_hints(this);
  download_strip_ = attach_downloads(this, layout);
  connect(page_, &QWebEnginePage::windowCloseRequested, this, [this] {
    // Only the answer to a close of the user's: a page's own window.close() closes nothing.
    if (!close_asked_) return;
    page_let_close_ = true;
    close();
  });

  if (e.center) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
}

// The page goes first, while the window and its view are whole: nothing it still reports
// reaches a part of the window that is already gone.
ShellWindow::~ShellWindow() { delete page_; }

void ShellWindow::closeEvent(QCloseEvent* event) {
  if (!page_let_close_) {
    // The page's beforeunload comes first; if it objects, the engine asks the user.
    event->ignore();
    close_asked_ = true;
    page_->triggerAction(QWebEnginePage::RequestClose);
    return;
  }
  if (event_sink_) event_sink_({WindowEvent::Kind::CloseRequested});
  closed_ = true;
  event->accept();
}

void ShellWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!event_sink_) return;
  const Position p = to_physical(frameGeometry().topLeft(), screen());
  event_sink_({WindowEvent::Kind::Moved, p.x, p.y});
}

void ShellWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !event_sink_) return;
  // Qt reports the change before the geometry that the window manager gives the new state, and
  // measures the frame afresh by then: the place read here is the one the window had.
  const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  const Position p = to_physical(frameGeometry().topLeft(), screen());
  WindowEvent changed{WindowEvent::Kind::StateChanged, p.x, p.y};
  changed.was_minimized = before.testFlag(Qt::WindowMinimized);
  changed.was_maximized = before.testFlag(Qt::WindowMaximized);
  changed.was_fullscreen = before.testFlag(Qt::WindowFullScreen);
  event_sink_(changed);
}

void ShellWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!event_sink_) return;
  const Size s = to_physical(size(), devicePixelRatioF());
  event_sink_({WindowEvent::Kind::Resized, 0, 0, s.width, s.height});
}

// --- Creation ---------------------------------------------------------------------------

Result<WindowBuilder> window_builder(const AppHandle&, const config::WindowEntry& entry) {
  const url::Url root = *url::parse(navigation::kLocalOriginRoot);
  std::string start;
  if (entry.url == "index.html") {
    start = url::href(root);
  } else {
    auto joined = url::parse(entry.url, &root);
    if (!joined)
      return error("неверный адрес окна \"" + entry.url + "\": " + std::string(url::error_name(joined.error())));
    start = url::href(*joined);
  }
  return WindowBuilder{entry, std::move(start), {}};
}

Status create_window(const AppHandle& app, WindowBuilder builder) {
  AppState& s = *app.state;
  const WebViewHandlers& h = builder.handlers;
  if (!h.navigation || !h.open_in_browser || !h.open_in_main_window || !h.title_changed || !h.permission)
    return error("у окна \"" + builder.entry.label + "\" нет обработчика веб-представления");
  const std::string start = builder.start_address;
  const bool visible = builder.entry.visible, focus = builder.entry.focus;
  const bool maximized = builder.entry.maximized, fullscreen = builder.entry.fullscreen;
  auto* window = new ShellWindow(app, std::move(builder));
  s.window = window;

  window->set_event_sink([app](const WindowEvent& ev) {
    for (const auto& ext : app.state->builder.extensions)
      if (ext.window_event) ext.window_event(app, ev);
  });
  window->installEventFilter(new NativeStateFilter(window));
  keep_first_placement_on_screen(window);
  if (maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
  if (fullscreen) window->setWindowState(window->windowState() | Qt::WindowFullScreen);
  // Saved placement is applied before the window is first shown and before its first page loads.
  for (const auto& ext : s.builder.extensions)
    if (ext.window_created) ext.window_created(app);
  if (visible) {
    window->show();
    if (focus) {
      window->raise();
      window->activateWindow();
    }
  }
  window->view()->setUrl(QUrl(QString::fromStdString(start)));
  return success();
}

ShellWindow* open_window(const AppHandle& app) {
  ShellWindow* window = app.state->window;
  return window && !window->closed() ? window : nullptr;
}

bool window_is_open(const AppHandle& app) { return open_window(app) != nullptr; }

}  // namespace oru::shell
