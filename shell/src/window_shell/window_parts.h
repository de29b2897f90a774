#pragma once
// The parts a browser window gives its page, each installed on the window by a file of its own.
#include <chrono>
#include <string>

#include "window_behaviour/keys.h"
#include "window_behaviour/texts.h"
#include "window_shell/shell.h"

class QBoxLayout;
class QObject;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace oru::shell {

class ShellWindow;

// The browser keys and the mouse's history buttons (window_behaviour's rule) of a window.
void install_browser_keys(ShellWindow* window);
void perform_browser_action(ShellWindow* window, window_behaviour::BrowserAction action);
// F6 and Shift+F6: the focus to the next (previous) of the page, the bar and the strip.
void focus_next_pane(ShellWindow* window, bool backward);

// Hands the engine's input widget to `filter`, also after the engine replaced it (a new
// renderer brings a new one).
void filter_engine_input(QWebEngineView* view, QObject* filter);

// The context menu with only the entries that work in this window.
void install_context_menu(ShellWindow* window);

// Loads the page again after its renderer ended, or shows the stopped page.
void install_crash_recovery(ShellWindow* window);
// The page takes the window's focus with no element focused (page_focus.cpp).
void give_page_focus_without_element(ShellWindow* window);
// A short note of the program's over the top of the page for `shown` (notice.cpp), in the
// player's language (window_language).
void show_notice(ShellWindow* window, const std::string& text, std::chrono::milliseconds shown);
text::Language window_language(const ShellWindow* window);
// The hints how to leave full screen and how to show the pointer a page locked (hints.cpp).
void install_hints(ShellWindow* window);
// Page zoom: the keys and Ctrl with the wheel, its indicator, and the site's zoom kept (zoom.cpp).
void install_zoom(ShellWindow* window);

// Fits the window into its screen's work area when it is first shown, and once more when the
// window manager's frame is known (screen_fit.cpp).
void keep_first_placement_on_screen(ShellWindow* window);

// navigator.clipboard.writeText and write of the top-level document, carried out only while the
// user acts in it (clipboard_write.cpp).
void install_clipboard_writes(QWebEnginePage* page);

// Carries out the downloads of one window's page and adds its download strip to the layout;
// gives the strip.
QWidget* attach_downloads(ShellWindow* window, QBoxLayout* layout);

// Connects the page-to-shell bridge of the window's page; the access rules know the window by
// `label`, its configuration entry's.
void attach_bridge(const AppHandle& app, ShellWindow* window, const std::string& label);

}  // namespace oru::shell
