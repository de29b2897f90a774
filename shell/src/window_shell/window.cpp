// Windows with one web view each: creation from a configured entry, the four
// web-view handler slots, and the window operations in physical pixels.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QLocale>
#include <QWindow>
#include <cmath>

#include "navigation/local_origin.h"
#include "url/origin.h"
#include "window_shell/internal.h"

namespace oru::shell {

namespace {

PermissionKind kind_of(QWebEnginePage::Feature feature) {
  switch (feature) {
    case QWebEnginePage::MediaAudioCapture: return PermissionKind::Microphone;
    case QWebEnginePage::MediaVideoCapture: return PermissionKind::Camera;
    case QWebEnginePage::MediaAudioVideoCapture: return PermissionKind::MicrophoneAndCamera;
    case QWebEnginePage::Geolocation: return PermissionKind::Geolocation;
    case QWebEnginePage::Notifications: return PermissionKind::Notifications;
    case QWebEnginePage::DesktopVideoCapture:
    case QWebEnginePage::DesktopAudioVideoCapture: return PermissionKind::ScreenCapture;
    case QWebEnginePage::MouseLock: return PermissionKind::MouseLock;
  }
  return PermissionKind::Other;
}

std::optional<QWebEnginePage::Feature> feature_of(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Microphone: return QWebEnginePage::MediaAudioCapture;
    case PermissionKind::Camera: return QWebEnginePage::MediaVideoCapture;
    case PermissionKind::MicrophoneAndCamera: return QWebEnginePage::MediaAudioVideoCapture;
    case PermissionKind::Geolocation: return QWebEnginePage::Geolocation;
    case PermissionKind::Notifications: return QWebEnginePage::Notifications;
    case PermissionKind::MouseLock: return QWebEnginePage::MouseLock;
    case PermissionKind::ScreenCapture:
    case PermissionKind::ClipboardRead:  // no engine request: see ClipboardReads
    case PermissionKind::Other: break;
  }
  return std::nullopt;
}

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

ShellWindow* live(const std::weak_ptr<WindowSlot>& weak) {
  auto slot = weak.lock();
  return slot ? slot->window.data() : nullptr;
}

// What `read` gives of the window, or none once the window is gone.
template <typename Read>
auto read_window(const WindowRef& w, Read read) -> std::optional<decltype(read(std::declval<const ShellWindow&>()))> {
  const ShellWindow* win = live(w.slot);
  if (!win) return std::nullopt;
  return read(*win);
}

// Makes the change `change` to the window; false once the window is gone.
template <typename Change>
bool change_window(const WindowRef& w, Change change) {
  ShellWindow* win = live(w.slot);
  if (!win) return false;
  change(*win);
  return true;
}

double ratio(const QWidget* w) { return w->devicePixelRatioF(); }

std::int32_t to_physical(int logical, double dpr) { return static_cast<std::int32_t>(std::lround(logical * dpr)); }
int to_logical(std::int64_t physical, double dpr) { return static_cast<int>(std::lround(physical / dpr)); }

Size to_physical(QSize logical, double dpr) {
  return {static_cast<std::uint32_t>(to_physical(logical.width(), dpr)),
          static_cast<std::uint32_t>(to_physical(logical.height(), dpr))};
}

// Qt scales each screen's coordinates about the screen's top-left corner, whose coordinates are
// the same in both systems; a window's points are scaled with the window's screen.
Position to_physical(QPoint logical, const QScreen* screen) {
  if (!screen) return {logical.x(), logical.y()};
  const QPoint corner = screen->geometry().topLeft();
  const double dpr = screen->devicePixelRatio();
  return {corner.x() + to_physical(logical.x() - corner.x(), dpr),
          corner.y() + to_physical(logical.y() - corner.y(), dpr)};
}

// A physical point in the logical coordinates of the screen that shows it (or, on none, of
// `fallback`): Qt, too, picks a window's screen by where the window is placed.
QPoint to_logical(Position physical, const QScreen* fallback) {
  const QScreen* screen = fallback;
  for (const QScreen* candidate : QGuiApplication::screens()) {
    const QPoint corner = candidate->geometry().topLeft();
    const Size size = to_physical(candidate->geometry().size(), candidate->devicePixelRatio());
    const std::int64_t dx = std::int64_t{physical.x} - corner.x(), dy = std::int64_t{physical.y} - corner.y();
    if (dx >= 0 && dy >= 0 && dx < size.width && dy < size.height) {
      screen = candidate;
      break;
    }
  }
  if (!screen) return {physical.x, physical.y};
  const QPoint corner = screen->geometry().topLeft();
  const double dpr = screen->devicePixelRatio();
  return {corner.x() + to_logical(std::int64_t{physical.x} - corner.x(), dpr),
          corner.y() + to_logical(std::int64_t{physical.y} - corner.y(), dpr)};
}

}  // namespace

// --- Page -------------------------------------------------------------------------------

ShellPage::ShellPage(QWebEngineProfile* profile, WebViewRef webview, std::shared_ptr<const WebViewHandlers> handlers,
                     QObject* parent)
    : QWebEnginePage(profile, parent), webview_(std::move(webview)), handlers_(std::move(handlers)) {
  // Every connection has the page itself as its context, so none outlives it.
  connect(this, &QWebEnginePage::urlChanged, this, &ShellPage::address_shown);
  connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
    // Not calling openIn() denies the request: there is never a second window.
    carry_out(handlers_->navigation({navigation::EngineEvent::NewWindow, parse_engine_url(request.requestedUrl()),
                                     true, request.isUserInitiated()}));
  });
  connect(this, &QWebEnginePage::titleChanged, this,
          [this](const QString& title) { handlers_->title_changed(webview_, title.toStdString()); });
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &ShellPage::answer_permission);
  connect(this, &QWebEnginePage::loadingChanged, this, &ShellPage::loading_changed);
  clipboard_reads_ = new ClipboardReads(this, [this](const url::Url& requester, const std::optional<QUrl>& loading) {
    // While a top-level load is under way, the document that asks may be about to go: the
    // program decides over the page that is coming.
    return decide_permission(PermissionKind::ClipboardRead, requester,
                             parse_engine_url(loading ? *loading : top_level_address_));
  }, [this](const url::Url& requester, const QUrl& top_level) {
    return handlers_->permission_now(PermissionKind::ClipboardRead, requester, parse_engine_url(top_level));
  });
  window_opens_ = new WindowOpens(
      this, [this](const QString& address, const QString& opener) { open_from_top_level(address, opener); });
}

bool ShellPage::acceptNavigationRequest(const QUrl& address, NavigationType, bool is_main_frame) {
  return carry_out(handlers_->navigation({navigation::EngineEvent::Navigation, parse_engine_url(address), is_main_frame}));
}

void ShellPage::move_in_history(int step) {
  QWebEngineHistory* entries = history();
  if (step < 0 ? !entries->canGoBack() : !entries->canGoForward()) return;
  const QWebEngineHistoryItem target = step < 0 ? entries->backItem() : entries->forwardItem();
  if (carry_out(handlers_->navigation({navigation::EngineEvent::HistoryMove, parse_engine_url(target.url())})))
    QWebEnginePage::triggerAction(step < 0 ? QWebEnginePage::Back : QWebEnginePage::Forward);
}

void ShellPage::triggerAction(WebAction action, bool checked) {
  if (action == Back || action == Forward)
    move_in_history(action == Back ? -1 : 1);
  else
    QWebEnginePage::triggerAction(action, checked);
}

QWebEnginePage* ShellPage::createWindow(WebWindowType) {
  return nullptr;  // never a second window: newWindowRequested gets the address
}

// Qt reports the engine's visible address: the top-level document's once it has committed (a
// reply of 204, or a navigation that was cancelled, commits nothing), and the address of a load
// the program started itself from the moment it starts.
void ShellPage::address_shown(const QUrl& address) {
  top_level_address_ = address;
  carry_out(handlers_->navigation({navigation::EngineEvent::AddressShown, parse_engine_url(address)}));
}

bool ShellPage::carry_out(const navigation::Action& action) {
  using navigation::ActionKind;
  switch (action.kind) {
    case ActionKind::Allow: return true;
    case ActionKind::Cancel: return false;
    case ActionKind::HandToOpener: handlers_->open_in_browser(action.address); return false;
    case ActionKind::LoadInMainWindow: handlers_->open_in_main_window(action.address); return false;
    case ActionKind::KeepAsPreviousPage:
      last_page_ = QUrl::fromEncoded(QByteArray::fromStdString(url::href(action.address)));
      return true;
    case ActionKind::LoadPreviousPageAgain:
      // Out of the engine's signal; with no page before it there is nothing to go back to.
      if (!last_page_.isEmpty())
        QMetaObject::invokeMethod(this, [this, page = last_page_] { load(page); }, Qt::QueuedConnection);
      return false;
    case ActionKind::ShowOfflinePage: replace_error_document_with_offline_page(this); return false;
  }
  return false;
}

void ShellPage::loading_changed(const QWebEngineLoadingInfo& info) {
  const std::optional<navigation::EngineReport> failed = failed_load_report(info);
  if (!failed) return;
  const navigation::Action action = handlers_->navigation(*failed);
  if (action.kind == navigation::ActionKind::ShowOfflinePage)
    carry_out(action);
  else
    show_error_document(this);
}

std::optional<PermissionState> ShellPage::decide_permission(PermissionKind kind,
                                                          const std::optional<url::Url>& requester,
                                                          const std::optional<url::Url>& top_level) {
  return handlers_->permission(webview_, kind, requester, top_level);
}

void ShellPage::answer_permission(const QUrl& requester, Feature feature) {
  // This engine has no prompt of its own: a request left without an answer stays pending for good.
  const auto state =
      decide_permission(kind_of(feature), parse_engine_url(requester), parse_engine_url(top_level_address_));
  if (!state) return;
  // The engine names the top-level origin for every frame's pointer lock and does not say whether
  // the user asked: the player's own last press decides.
  if (feature == MouseLock && *state == PermissionState::Granted && player_acts_) {
    player_acts_->answer_pointer_lock([page = QPointer<ShellPage>(this), requester](bool allowed) {
      if (!page) return;
      apply_permission_state(page, requester, MouseLock, allowed ? PermissionState::Granted : PermissionState::Denied);
      if (allowed) Q_EMIT page->pointer_lock_granted();
    });
    return;
  }
  apply_permission_state(this, requester, feature, *state);
  if (feature == MouseLock && *state == PermissionState::Granted) Q_EMIT pointer_lock_granted();
}

void ShellPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
  if (clipboard_reads_->take_question(message) || window_opens_->take_request(message)) return;
  if (player_acts_) player_acts_->take_report(message);
}

void ShellPage::open_from_top_level(const QString& address, const QString& opener) {
  navigation::EngineReport report{navigation::EngineEvent::NewWindow, parse_engine_url(QUrl(address))};
  report.top_level_opener = parse_engine_url(QUrl(opener));
  carry_out(handlers_->navigation(report));
}

// --- Window -------------------------------------------------------------------------------

ShellWindow::ShellWindow(AppHandle app, std::shared_ptr<WindowSlot> slot, WindowBuilder builder)
    : app_(app.state), slot_(slot) {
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
  page_ = new ShellPage(shared_profile(app, e), WebViewRef{slot},
                        std::make_shared<const WebViewHandlers>(std::move(builder.handlers)), view_);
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
  if (app_config(app).global_page_interface) attach_bridge(app, this);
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
  full_screen_ = new FullScreenControl(this);
  printing_ = new PrintControl(this);
  player_acts_ = new PlayerActsWatch(this);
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
  if (auto slot = slot_.lock()) slot->open = false;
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
  const Size s = to_physical(size(), ratio(this));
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

Result<WindowRef> create_window(const AppHandle& app, WindowBuilder builder) {
  AppState& s = *app.state;
  const WebViewHandlers& h = builder.handlers;
  if (!h.navigation || !h.open_in_browser || !h.open_in_main_window || !h.title_changed || !h.permission)
    return error("у окна \"" + builder.entry.label + "\" нет обработчика веб-представления");
  auto slot = std::make_shared<WindowSlot>();
  slot->label = builder.entry.label;
  const std::string start = builder.start_address;
  const bool visible = builder.entry.visible, focus = builder.entry.focus;
  const bool maximized = builder.entry.maximized, fullscreen = builder.entry.fullscreen;
  auto* window = new ShellWindow(app, slot, std::move(builder));
  slot->window = window;
  s.window = slot;

  const WindowRef ref{slot};
  window->set_event_sink([app, ref](const WindowEvent& ev) {
    for (const auto& ext : app.state->builder.extensions)
      if (ext.window_event) ext.window_event(app, ref, ev);
  });
  window->installEventFilter(new NativeStateFilter(window));
  keep_first_placement_on_screen(window);
  if (maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
  if (fullscreen) window->setWindowState(window->windowState() | Qt::WindowFullScreen);
  // Saved placement is applied before the window is first shown and before its first page loads.
  for (const auto& ext : s.builder.extensions)
    if (ext.window_created) ext.window_created(app, ref);
  if (visible) {
    window->show();
    if (focus) {
      window->raise();
      window->activateWindow();
    }
  }
  window->view()->setUrl(QUrl(QString::fromStdString(start)));
  return ref;
}

std::optional<WindowRef> main_window(const AppHandle& app) {
  const std::shared_ptr<WindowSlot>& slot = app.state->window;
  if (!slot || !slot->open || !slot->window) return std::nullopt;
  return WindowRef{slot};
}

std::optional<WindowRef> window_of(const WebViewRef& webview) {
  if (!live(webview.slot)) return std::nullopt;
  return WindowRef{webview.slot};
}

WebViewRef webview_in(const WindowRef& window) { return WebViewRef{window.slot}; }

// --- Permission prompts -------------------------------------------------------------------

void apply_permission_state(QWebEnginePage* page, const QUrl& origin, QWebEnginePage::Feature feature,
                            PermissionState state) {
  switch (state) {
    case PermissionState::Granted:
      page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionGrantedByUser);
      return;
    case PermissionState::Denied:
      page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
      return;
    case PermissionState::DeniedThisTime:
      // The denial settles the waiting requests; the engine then forgets it, so the page sees
      // "default" again and a later request comes to the program once more.
      page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
      page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionUnknown);
      return;
  }
}

bool set_permission_state(const WebViewRef& webview, const url::Url& origin, PermissionKind kind,
                          PermissionState state) {
  ShellWindow* win = live(webview.slot);
  if (!win) return false;
  if (kind == PermissionKind::ClipboardRead) {
    win->page()->clipboard_reads()->settle(url::serialize_origin(url::origin(origin)), state);
    return true;
  }
  const auto feature = feature_of(kind);
  if (!feature) return false;
  apply_permission_state(win->page(), QUrl(QString::fromStdString(url::href(origin))), *feature, state);
  return true;
}

bool show_prompt_bar(const WindowRef& window, PromptBar bar, std::function<void(PromptChoice)> chosen) {
  return change_window(window, [&](ShellWindow& win) { win.prompt_bar()->ask(bar, std::move(chosen)); });
}

std::string preferred_language(const AppHandle& app) {
  if (const QWebEngineProfile* profile = app.state->profile) {
    const QString first = profile->httpAcceptLanguage().section(',', 0, 0).section(';', 0, 0).trimmed();
    if (!first.isEmpty()) return first.toStdString();
  }
  return QLocale().bcp47Name().toStdString();
}

// --- Operations -----------------------------------------------------------------------


std::string window_label(const WindowRef& w) {
  auto slot = w.slot.lock();
  return slot ? slot->label : std::string();
}

bool set_title(const WindowRef& w, std::string_view text) {
  return change_window(w, [&](ShellWindow& win) {
    win.setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  });
}

std::optional<std::string> title(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return win.windowTitle().toStdString(); });
}

bool load_address(const WindowRef& w, std::string_view address) {
  return change_window(w, [&](ShellWindow& win) {
    win.view()->setUrl(QUrl::fromEncoded(QByteArray(address.data(), static_cast<qsizetype>(address.size()))));
  });
}

bool unminimize(const WindowRef& w) {
  return change_window(w, [](ShellWindow& win) {
    if (win.isMinimized()) win.setWindowState((win.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  });
}

bool show(const WindowRef& w) {
  return change_window(w, [](ShellWindow& win) { win.show(); });
}

bool set_focus(const WindowRef& w, std::string_view activation_token) {
  return change_window(w, [&](ShellWindow& win) {
    win.raise();
    win.activateWindow();
    if (QWindow* handle = win.windowHandle()) request_activation(*handle, activation_token);
  });
}

std::optional<Size> inner_size(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return to_physical(win.size(), ratio(&win)); });
}

std::optional<Size> minimum_inner_size(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return to_physical(win.minimumSize(), ratio(&win)); });
}

std::optional<Size> outer_size(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return to_physical(win.frameGeometry().size(), ratio(&win)); });
}

std::optional<Position> inner_position(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return to_physical(win.geometry().topLeft(), win.screen()); });
}

std::optional<Position> outer_position(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) {
    return to_physical(win.frameGeometry().topLeft(), win.screen());
  });
}

std::optional<double> scale_factor(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return ratio(&win); });
}

bool set_inner_size(const WindowRef& w, Size size) {
  return change_window(w, [&](ShellWindow& win) {
    const double dpr = ratio(&win);
    win.resize(to_logical(size.width, dpr), to_logical(size.height, dpr));
  });
}

bool set_outer_position(const WindowRef& w, Position position) {
  return change_window(w, [&](ShellWindow& win) { win.move(to_logical(position, win.screen())); });
}

std::string platform_name(const AppHandle&) { return QGuiApplication::platformName().toStdString(); }

std::vector<Monitor> monitors(const AppHandle&) {
  std::vector<Monitor> out;
  for (QScreen* screen : QGuiApplication::screens()) {
    const double dpr = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    const QRect work = screen->availableGeometry();
    // A screen's top-left corner has the same coordinates in both systems.
    out.push_back({{g.x(), g.y()}, to_physical(g.size(), dpr), dpr,
                   {to_physical(work.topLeft(), screen), to_physical(work.size(), dpr)}});
  }
  return out;
}

std::optional<bool> is_maximized(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return win.isMaximized(); });
}

std::optional<bool> is_minimized(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return win.isMinimized(); });
}

std::optional<bool> is_visible(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return win.isVisible(); });
}

std::optional<bool> is_decorated(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return !win.windowFlags().testFlag(Qt::FramelessWindowHint); });
}

std::optional<bool> is_fullscreen(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return win.isFullScreen(); });
}

std::optional<bool> is_focused(const WindowRef& w) {
  return read_window(w, [](const ShellWindow& win) { return win.isActiveWindow(); });
}

bool maximize(const WindowRef& w) {
  return change_window(w, [](ShellWindow& win) { win.setWindowState(win.windowState() | Qt::WindowMaximized); });
}

bool set_fullscreen(const WindowRef& w, bool on) {
  return change_window(w, [&](ShellWindow& win) {
    win.setWindowState(on ? (win.windowState() | Qt::WindowFullScreen) : (win.windowState() & ~Qt::WindowFullScreen));
  });
}

bool set_decorations(const WindowRef& w, bool on) {
  return change_window(w, [&](ShellWindow& win) {
    if (win.windowFlags().testFlag(Qt::FramelessWindowHint) == !on) return;
    const bool was_visible = win.isVisible();
    win.setWindowFlag(Qt::FramelessWindowHint, !on);
    if (was_visible) win.show();  // changing window flags hides a window
  });
}

}  // namespace oru::shell
