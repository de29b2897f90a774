#pragma once
// Qt side of the window shell; included by the shell's own sources only.
#include <QPageLayout>
#include <QPointer>
#include <QTimer>
#include <QThreadPool>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <mutex>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "window_behaviour/full_screen.h"
#include "window_behaviour/keys.h"
#include "window_behaviour/painting.h"
#include "window_behaviour/player_acts.h"
#include "window_behaviour/texts.h"
#include "window_shell/prompt_bar.h"
#include "window_shell/shell.h"

class QApplication;
class QBoxLayout;
class QIcon;
class QPrinter;
class QPdfDocument;
class QBuffer;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace oru::shell {

class ShellWindow;
class DesktopNotifications;

struct WindowSlot {
  std::string label;
  QPointer<ShellWindow> window;
  bool open = true;  // false once the user closed it; the widget may still await deletion
};

class SchemeHandler;
class ClipboardReads;
class WindowOpens;
class PlayerActsWatch;

// The program's own script worlds. The engine gives the bridge's world the channel transport; no
// page script reaches either of them, and the two never see each other's scripts.
inline constexpr quint32 kBridgeWorld = QWebEngineScript::UserWorld + 1;
inline constexpr quint32 kClipboardWorld = QWebEngineScript::UserWorld + 2;
inline constexpr quint32 kWindowOpenWorld = QWebEngineScript::UserWorld + 3;
inline constexpr quint32 kPlayerActsWorld = QWebEngineScript::UserWorld + 4;

// A script of the program's that runs as each top-level document is created, in `world`.
QWebEngineScript top_level_document_script(const QString& name, quint32 world, const QString& source);
// `prefix` and 128 random bits in hexadecimal: a mark that only the program's own worlds know.
QString random_mark(const QString& prefix);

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
  std::shared_ptr<WindowSlot> window;  // the program's one window, once it is created
  window_behaviour::Painting painting = window_behaviour::Painting::EngineDefault;
  QWebEngineProfile* profile = nullptr;
  SchemeHandler* scheme_handler = nullptr;
  DesktopNotifications* notifications = nullptr;  // owned by the profile
};

// One window's page: reports what the engine asks and commits to the program's handlers and
// carries out their answers.
class ShellPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ShellPage(QWebEngineProfile* profile, WebViewRef webview, std::shared_ptr<const WebViewHandlers> handlers,
            QObject* parent);

  // The top-level frame's address as Qt last reported it (see address_shown). The loads the
  // program starts itself go to pages that the navigation decision allows.
  const QUrl& top_level_address() const { return top_level_address_; }
  // Back and Forward, from the keys, the mouse's buttons or the menu, go only where the
  // navigation decision lets them; every other action as the engine does it.
  void triggerAction(WebAction action, bool checked = false) override;
  const WebViewHandlers& handlers() const { return *handlers_; }
  ClipboardReads* clipboard_reads() const { return clipboard_reads_; }
  // A new window that the top-level document of `opener` (an origin's text) asked for by itself.
  void open_from_top_level(const QString& address, const QString& opener);
  void set_player_acts(PlayerActsWatch* acts) { player_acts_ = acts; }
  // The program's answer to a permission request: the state it gets at once, or none when the
  // program answers later through set_permission_state (when it asks the person).
  std::optional<PermissionState> decide_permission(PermissionKind kind, const std::optional<url::Url>& requester,
                                                   const std::optional<url::Url>& top_level);
 Q_SIGNALS:
  // The engine locks the pointer for the page now (the hint says how to get it back).
  void pointer_lock_granted();

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  // The file chooser starts in the user's home folder, not in the process's working folder.
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_mime_types) override;
  // A page's console is the page's business, not the program's standard error; only the
  // questions of the program's clipboard script are taken from it.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override;
  // The engine's beforeunload question as the program asks it (leave_dialog.cpp); a page's own
  // confirm() stays the engine's.
  bool javaScriptConfirm(const QUrl& origin, const QString& message) override;

 private:
  // True where the engine may go on; every other action stops what the engine asked for.
  bool carry_out(const navigation::Action& action);
  void move_in_history(int step);  // back (-1) or forward (+1)
  void address_shown(const QUrl& address);
  void answer_permission(const QUrl& requester, Feature feature);
  // A failed top-level load: the offline page in place of its error document, or that document.
  void loading_changed(const QWebEngineLoadingInfo& info);

  const WebViewRef webview_;
  // Shared with nobody but kept by pointer: the page's connections outlive no part of it.
  const std::shared_ptr<const WebViewHandlers> handlers_;
  QUrl top_level_address_;
  QUrl last_page_;  // what LoadPreviousPageAgain loads: the last shown address the decision kept
  ClipboardReads* clipboard_reads_ = nullptr;
  WindowOpens* window_opens_ = nullptr;
  PlayerActsWatch* player_acts_ = nullptr;
};

// Reading the clipboard (navigator.clipboard.readText and read). This engine asks nobody: it
// grants a read while the page's settings JavascriptCanAccessClipboard and JavascriptCanPaste are
// both on and refuses it otherwise. A script of the program's in each top-level document asks
// the program when a read is refused; the program's answer turns JavascriptCanPaste on for that
// document and lets the read go on, or lets the refusal through (clipboard_read.cpp).
class ClipboardReads : public QObject {
 public:
  // The program's answer for a read of `requester` while a top-level load of `loading` is under
  // way (none: no load); none when it answers later, through settle.
  using Decide = std::function<std::optional<PermissionState>(const url::Url& requester,
                                                              const std::optional<QUrl>& loading)>;
  // What the program gives a read of `requester` in a top-level document at `top_level` now,
  // without asking anyone.
  using DecideNow = std::function<PermissionState(const url::Url& requester, const QUrl& top_level)>;
  ClipboardReads(QWebEnginePage* page, Decide decide, DecideNow decide_now);
  // A console message of the page: true when it was the clipboard script's question.
  bool take_question(const QString& message);
  // The program's answer for `origin` (ASCII serialisation): settles the reads of that origin
  // that wait for one; a refusal also holds for the document shown.
  void settle(const std::string& origin, PermissionState state);

 private:
  void loading_changed(const QWebEngineLoadingInfo& info);
  void allow_paste(bool allowed);
  void allow_paste_for(const QUrl& address);
  void answer(const std::set<QString>& documents, bool allowed);

  QWebEnginePage* page_;
  const Decide decide_;
  const DecideNow decide_now_;
  const QString question_mark_;  // begins every question; known to the program's isolated world only
  const QString delegated_mark_;  // a frame of another origin that may read; known to that world only
  std::map<std::string, std::set<QString>> waiting_;  // the asking documents by origin
  std::optional<QUrl> loading_;  // the address of a top-level load in progress
  bool delegated_frame_ = false;  // such a frame was in the page since the top-level load began
};

// window.open of the top-level document (window_open.cpp): the engine is left to refuse what
// frames open without the user (JavascriptCanOpenWindows off), and the top-level document's
// requests reach the program at once, with that document's origin.
class WindowOpens : public QObject {
 public:
  // Opens `address` for the top-level document of origin `opener` (the page's own rule).
  using Open = std::function<void(const QString& address, const QString& opener)>;
  WindowOpens(QWebEnginePage* page, Open open);
  // A console message of the page: true when it was a request of the program's script.
  bool take_request(const QString& message);

 private:
  const Open open_;
  const QString request_mark_;  // begins every request; known to the program's isolated world only
};

// navigator.clipboard.writeText and write of the top-level document, carried out only while the
// user acts in it (clipboard_write.cpp).
void install_clipboard_writes(QWebEnginePage* page);

// Who holds the window in full screen, the user or a page, carried out on one window.
class FullScreenControl : public QObject {
  Q_OBJECT
 public:
  explicit FullScreenControl(ShellWindow* window);

  void apply(window_behaviour::FullScreenCause cause);
  bool page_holds() const { return holders_.page; }
  // While a page holds full screen: the window as the user had it before.
  const std::optional<Placement>& placement_before_page() const { return placement_before_page_; }
  bool returns_to_maximized() const { return holders_.return_maximized; }

 Q_SIGNALS:
  void page_holds_changed(bool page_holds);
  void holders_changed(window_behaviour::FullScreenHolders before, window_behaviour::FullScreenHolders after);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_window_state();
  void follow_window();  // a change of full screen that came from elsewhere

  ShellWindow* window_;
  window_behaviour::FullScreenHolders holders_;
  std::optional<Placement> placement_before_page_;
  bool leave_to_maximized_ = false;  // full screen ends, to maximised, with the next update
  bool window_update_queued_ = false;
  QTimer settling_;  // runs while the window manager carries out a change of ours
};

// The print preview for the page (Ctrl+P, window.print()), as window_behaviour's answer_print
// decides: one at a time. The engine lays the page out as a PDF in the background; the preview
// draws its pages and asks again when the player picks another paper or orientation. Nothing
// waits for the engine: the preview leaves the window free, so that the player can always close
// it, and a layout that arrives after the preview is gone is dropped.
class PrintControl : public QObject {
  Q_OBJECT
 public:
  explicit PrintControl(ShellWindow* window);
  ~PrintControl() override;
  void request(const window_behaviour::PrintRequest& request);

 private:
  void lay_out(const QPageLayout& layout);
  void paint(QPrinter* printer);

  ShellWindow* window_;
  std::unique_ptr<QPrinter> printer_;  // present while the preview is up
  QPointer<QWidget> preview_;          // goes before the printer it prints to
  QPdfDocument* pages_;                // the page as last laid out, for pages_layout_
  std::unique_ptr<QBuffer> pages_bytes_;
  QPageLayout pages_layout_;
  std::optional<QPageLayout> laying_out_;  // the layout the engine is working on
  std::optional<window_behaviour::Clock::time_point> last_dismissed_;
};

// The player's last presses in the page and their documents, and the frames' print() calls
// (player_acts.cpp): what pointer lock and a page's print() are decided over.
class PlayerActsWatch : public QObject {
 public:
  explicit PlayerActsWatch(ShellWindow* window);
  // A console message of the page: true when it was a report of the program's script.
  bool take_report(const QString& message);
  // Gives `answer` whether a page may lock the pointer now: at once, or once the document of the
  // player's last press has reported it.
  void answer_pointer_lock(std::function<void(bool)> answer);
  const window_behaviour::PlayerActs& acts() const { return acts_; }

 private:
  struct PrintReport {
    window_behaviour::Clock::time_point at;
    bool own_page;
  };
  bool own_page(const QString& origin) const;
  void settle_prints();
  void settle_locks();

  ShellWindow* window_;
  const QString report_mark_;  // begins every report; known to the program's isolated world only
  window_behaviour::PlayerActs acts_;
  std::deque<PrintReport> print_reports_;
  int prints_waiting_ = 0;  // the engine's print requests without their frame's report yet
  QTimer print_wait_;
  std::vector<std::function<void(bool)>> locks_waiting_;
  QTimer lock_wait_;
};

class ShellWindow : public QWidget {
  Q_OBJECT
 public:
  ShellWindow(AppHandle app, std::shared_ptr<WindowSlot> slot, WindowBuilder builder);
  ~ShellWindow() override;

  QWebEngineView* view() const { return view_; }
  ShellPage* page() const { return page_; }
  const std::weak_ptr<WindowSlot>& slot() const { return slot_; }
  FullScreenControl* full_screen() const { return full_screen_; }
  PrintControl* printing() const { return printing_; }
  PlayerActsWatch* player_acts() const { return player_acts_; }
  PromptBarWidget* prompt_bar() const { return prompt_bar_; }
  QWidget* download_strip() const { return download_strip_; }
  std::shared_ptr<AppState> app_state() const { return app_.lock(); }
  void set_event_sink(std::function<void(const WindowEvent&)> sink) { event_sink_ = std::move(sink); }
  // Whether the page's beforeunload runs for a close of the player's; they chose to stay.
  bool closing() const { return close_asked_; }
  void close_declined() { close_asked_ = false; }
  // A quit signal (a logout) closes the window as the player's close does, the page's
  // beforeunload question answered "close" without showing it.
  void close_without_asking() {
    quitting_ = true;
    close();
  }
  bool quitting() const { return quitting_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:

  std::weak_ptr<AppState> app_;
  std::weak_ptr<WindowSlot> slot_;
  QWebEngineView* view_ = nullptr;
  ShellPage* page_ = nullptr;
  FullScreenControl* full_screen_ = nullptr;
  PrintControl* printing_ = nullptr;
  PlayerActsWatch* player_acts_ = nullptr;
  PromptBarWidget* prompt_bar_ = nullptr;
  QWidget* download_strip_ = nullptr;
  std::function<void(const WindowEvent&)> event_sink_;
  bool close_asked_ = false;   // the page's beforeunload is running for a close of the user's
  bool page_let_close_ = false;  // the page agreed: the next close event closes
  bool quitting_ = false;
};

// The browser keys and the mouse's history buttons (window_behaviour's rule) of a window.
void install_browser_keys(ShellWindow* window);
void perform_browser_action(ShellWindow* window, window_behaviour::BrowserAction action);
// F6 and Shift+F6: the focus to the next (previous) of the page, the bar and the strip.
void focus_next_pane(ShellWindow* window, bool backward);

// Hands the engine's input widget to `filter`, also after the engine replaced it (a new
// renderer brings a new one).
void filter_engine_input(ShellWindow* window, QObject* filter);

// The context menu with only the entries that work in this window.
void install_context_menu(ShellWindow* window);

// Loads the page again after its renderer ended, or shows the stopped page.
void install_crash_recovery(ShellWindow* window);
// The page takes the window's focus with no element focused (page_focus.cpp).
void give_page_focus_without_element(ShellWindow* window);
// A short note of the program's over the top of the page for `shown` (notice.cpp), in the
// player's language (window_language).
void show_notice(ShellWindow* window, const std::string& text, std::chrono::milliseconds shown);
window_behaviour::Language window_language(const ShellWindow* window);
// The hints how to leave full screen and how to show the pointer a page locked (hints.cpp).
void install_hints(ShellWindow* window);
// Page zoom: the keys and Ctrl with the wheel, its indicator, and the site's zoom kept (zoom.cpp).
void install_zoom(ShellWindow* window);

// Qt's and the engine's own texts in the user's language, from Qt's translation catalogues.
void install_translations(QApplication& app);

// Fits the window into its screen's work area when it is first shown, and once more when the
// window manager's frame is known (screen_fit.cpp).
void keep_first_placement_on_screen(ShellWindow* window);

// An address as the engine reports it: its text, and parsed (none when our parser rejects it).
std::string address_text(const QUrl& address);
std::optional<url::Url> parse_engine_url(const QUrl& address);

// Keeps the engine's error documents in `page` to its background colour until the program has
// decided what a failed load shows; then shows the document, or replaces it with the offline
// page (failed_load.cpp).
void hold_error_documents(QWebEnginePage* page);
void show_error_document(QWebEnginePage* page);
void replace_error_document_with_offline_page(QWebEnginePage* page);
// What a failed top-level load is for the navigation decision; none for any other state. The
// engine reports the top-level frame's loads only; a failed one has committed its error
// document by then, in the failed load's history entry.
std::optional<navigation::EngineReport> failed_load_report(const QWebEngineLoadingInfo& info);

// Carries out the downloads of one window's page and adds its download strip to the layout;
// gives the strip.
QWidget* attach_downloads(ShellWindow* window, QBoxLayout* layout);

// Tells the engine `state` for `origin` and `feature` in the profile of `page`.
void apply_permission_state(QWebEnginePage* page, const QUrl& origin, QWebEnginePage::Feature feature,
                            PermissionState state);

// Delivers the pages' notifications of `profile` to the desktop (the builder's settings).
void install_notifications(const AppHandle& app, QWebEngineProfile* profile);

// Connects the page-to-shell bridge of one window's page.
void attach_bridge(const AppHandle& app, ShellWindow* window);

// The profile shared by every web view, created with the first window.
QWebEngineProfile* shared_profile(const AppHandle& app, const config::WindowEntry& first_entry);

// Registers the custom scheme; must run before the QApplication exists.
void register_local_scheme();

// Ends the event loop on SIGTERM, SIGINT and SIGHUP so that the exit event runs.
void install_quit_signals(QApplication& app);

// Asks the desktop to give the window the focus, with the token of the action that asks for it
// (window_behaviour/desktop.h); activation_*.cpp.
void request_activation(QWindow& window, std::string_view activation_token);

// Adds to Qt's arguments the theme that gives the desktop's own file chooser where it has one
// (desktop_dialogs_*.cpp); before the QApplication exists.
void add_desktop_dialogs_argument(std::vector<char*>& arguments);
// How the window paints its pages (window_behaviour/painting.h), asked once the application
// object exists; the engine's switches follow from it.
window_behaviour::Painting choose_painting(QApplication& app);
// Carries the choice out for Qt's views: once the engine's context exists (it is made with the
// first profile and reads Qt's renderer then), before the first view is shown.
void paint_views(window_behaviour::Painting painting);

AppHandle handle_of(const std::shared_ptr<AppState>& state);

// The icon every window gets: the installed theme's (Linux) or the program's resource (Windows).
QIcon default_window_icon(const config::AppConfig& config);

}  // namespace oru::shell
