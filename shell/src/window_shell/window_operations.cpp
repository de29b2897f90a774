// The window operations of shell.h, in physical pixels, on the program's one window.
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include "window_shell/app_state.h"
#include "window_shell/full_screen.h"
#include "window_shell/main_window.h"
#include "window_shell/platform.h"
#include "window_shell/prompt_bar.h"
#include "window_shell/screen_pixels.h"
#include "window_shell/web_page.h"

namespace oru::shell {

namespace {

// What `read` gives of the window, or none while it is not open.
template <typename Read>
auto read_window(const AppHandle& app, Read read) -> std::optional<decltype(read(std::declval<const ShellWindow&>()))> {
  // The window is looked up anew on each call, so no pointer to it outlives the operation. The
  // result type follows from what `read` returns: for a bool reader, none means no open window,
  // while false is the window's own answer.
  const ShellWindow* win = open_window(app);
  if (!win) return std::nullopt;
  return read(*win);
}

// Makes the change `change` to the window; false while it is not open.
template <typename Change>
bool change_window(const AppHandle& app, Change change) {
  ShellWindow* win = open_window(app);
  if (!win) return false;
  // True tells only that the window was open and `change` ran; the desktop may still carry out the
  // change later or differently.
  change(*win);
  return true;
}

// The fractional ratio matters: at 150 % scaling it is 1.5, where a whole number would put every
// converted size off.
double ratio(const QWidget* w) { return w->devicePixelRatioF(); }

}  // namespace

bool set_permission_state(const AppHandle& app, const url::Url& origin, PermissionKind kind,
                          PermissionState state) {
  // The page's own answer is part of the result, which change_window would drop: false means no
  // open window or a page that did not take the state.
  ShellWindow* win = open_window(app);
  return win && win->page()->set_permission(origin, kind, state);
}

bool show_prompt_bar(const AppHandle& app, PromptBar bar, std::function<void(PromptChoice)> chosen) {
  // `chosen` moves on to the bar only while the window is open. Otherwise it is destroyed
  // uncalled, and false is the caller's only answer.
  return change_window(app, [&](ShellWindow& win) { win.prompt_bar()->ask(bar, std::move(chosen)); });
}

std::string preferred_language(const AppHandle& app) {
  if (const QWebEngineProfile* profile = app.state->profile) {
    // An accept-language value can be a weighted list such as "de-DE,de;q=0.9"; it is returned
    // whole. The system locale's tag stands in when there is no profile or the value is blank.
    const QString languages = profile->httpAcceptLanguage();
    if (!languages.trimmed().isEmpty()) return languages.toStdString();
  }
  return QLocale().bcp47Name().toStdString();
}

bool set_title(const AppHandle& app, std::string_view text) {
  return change_window(app, [&](ShellWindow& win) {
    win.setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  });
}

std::optional<std::string> title(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return win.windowTitle().toStdString(); });
}

bool load_address(const AppHandle& app, std::string_view address) {
  return change_window(app, [&](ShellWindow& win) {
    // The address is taken as already percent-encoded, so a "%20" in it is not encoded a second
    // time. setUrl only starts the load: true says nothing about its outcome.
    win.view()->setUrl(QUrl::fromEncoded(QByteArray(address.data(), static_cast<qsizetype>(address.size()))));
  });
}

bool unminimize(const AppHandle& app) {
  return change_window(app, [](ShellWindow& win) {
    // Only the minimized bit is cleared, so a window that was maximized before it was minimized
    // comes back maximized.
    if (win.isMinimized()) win.setWindowState((win.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  });
}

bool show(const AppHandle& app) {
  return change_window(app, [](ShellWindow& win) { win.show(); });
}

bool set_focus(const AppHandle& app, std::string_view activation_token) {
  return change_window(app, [&](ShellWindow& win) {
    win.raise();
    win.activateWindow();
    // The native window exists only once the widget has been created on the platform; before that
    // there is nothing to pass the token to.
    if (QWindow* handle = win.windowHandle()) request_activation(*handle, activation_token);
  });
}

std::optional<Size> inner_size(const AppHandle& app) {
  // Qt's size() leaves out the frame and counts logical pixels: 800 x 600 at a ratio of 1.5 gives
  // 1200 x 900.
  return read_window(app, [](const ShellWindow& win) { return to_physical(win.size(), ratio(&win)); });
}

std::optional<Size> minimum_inner_size(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return to_physical(win.minimumSize(), ratio(&win)); });
}

std::optional<Size> outer_size(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return to_physical(win.frameGeometry().size(), ratio(&win)); });
}

std::optional<Position> inner_position(const AppHandle& app) {
  // A position needs the screen, not just the ratio, because only the distance from the screen's
  // corner scales: with the corner at 1920 and a ratio of 2, logical 2020 becomes 1920 + 100 * 2 =
  // 2120.
  return read_window(app, [](const ShellWindow& win) { return to_physical(win.geometry().topLeft(), win.screen()); });
}

std::optional<Position> outer_position(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) {
    return to_physical(win.frameGeometry().topLeft(), win.screen());
  });
}

std::optional<double> scale_factor(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return ratio(&win); });
}

bool set_inner_size(const AppHandle& app, Size size) {
  return change_window(app, [&](ShellWindow& win) {
    const double dpr = ratio(&win);
    // Qt holds the new size within the window's minimum and maximum, so inner_size may afterwards
    // differ from what was asked.
    win.resize(to_logical(size.width, dpr), to_logical(size.height, dpr));
  });
}

bool set_outer_position(const AppHandle& app, Position position) {
  // move() places the frame's corner, which makes this the counterpart of outer_position, not of
  // inner_position.
  return change_window(app, [&](ShellWindow& win) { win.move(to_logical(position, win.screen())); });
}

std::string platform_name(const AppHandle&) { return QGuiApplication::platformName().toStdString(); }

std::vector<Monitor> monitors(const AppHandle&) {
  std::vector<Monitor> out;
  for (QScreen* screen : QGuiApplication::screens()) {
    // Each screen has its own ratio, so sizes are converted screen by screen.
    const double dpr = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    const QRect work = screen->availableGeometry();
    // A screen's top-left corner has the same coordinates in both systems.
    out.push_back({{g.x(), g.y()}, to_physical(g.size(), dpr),
                   {to_physical(work.topLeft(), screen), to_physical(work.size(), dpr)}});
  }
  return out;
}

std::optional<bool> is_maximized(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return win.isMaximized(); });
}

std::optional<bool> is_minimized(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return win.isMinimized(); });
}

std::optional<bool> is_visible(const AppHandle& app) {
  // Qt counts a minimized window as visible; only a hidden one gives false here.
  return read_window(app, [](const ShellWindow& win) { return win.isVisible(); });
}

std::optional<bool> is_decorated(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return !win.windowFlags().testFlag(Qt::FramelessWindowHint); });
}

std::optional<bool> is_fullscreen(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return win.isFullScreen(); });
}

std::optional<bool> is_focused(const AppHandle& app) {
  return read_window(app, [](const ShellWindow& win) { return win.isActiveWindow(); });
}

bool maximize(const AppHandle& app) {
  // Adding the bit keeps the other states and does not show a hidden window, as showMaximized()
  // would.
  return change_window(app, [](ShellWindow& win) { win.setWindowState(win.windowState() | Qt::WindowMaximized); });
}

bool set_fullscreen(const AppHandle& app, bool on) {
  return change_window(app, [&](ShellWindow& win) {
    // The maximized bit stays set during full screen, so clearing the full-screen bit alone leads
    // back to a maximized window.
    win.setWindowState(on ? (win.windowState() | Qt::WindowFullScreen) : (win.windowState() & ~Qt::WindowFullScreen));
  });
}

bool set_decorations(const AppHandle& app, bool on) {
  return change_window(app, [&](ShellWindow& win) {
    // Frameless is the opposite of decorated, hence the negation. A window already as wanted is
    // left alone, which spares it being hidden and shown again; the caller still gets true.
    if (win.windowFlags().testFlag(Qt::FramelessWindowHint) == !on) return;
    // Read before the flag changes, since afterwards the window is hidden either way. A window
    // that was hidden stays hidden.
    const bool was_visible = win.isVisible();
    win.setWindowFlag(Qt::FramelessWindowHint, !on);
    if (was_visible) win.show();  // changing window flags hides a window
  });
}

bool full_screen_returns_to_maximized(const AppHandle& app) {
  const ShellWindow* window = open_window(app);
  // False also when no window is open; unlike is_maximized, this does not tell the two apart.
  return window && window->full_screen()->returns_to_maximized();
}

std::optional<Placement> placement_before_page_full_screen(const AppHandle& app) {
  const ShellWindow* window = open_window(app);
  if (!window) return std::nullopt;
  return window->full_screen()->placement_before_page();
}

}  // namespace oru::shell
