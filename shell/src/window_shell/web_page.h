#pragma once
#include <QUrl>
#include <QWebEnginePage>
#include <memory>
#include <optional>

#include "window_shell/shell.h"

class QWebEngineLoadingInfo;
class QWebEngineProfile;

namespace oru::shell {

class ClipboardReads;
class WindowOpens;
class PlayerActsWatch;

// One window's page: reports what the engine asks and commits to the program's handlers and
// carries out their answers.
class ShellPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ShellPage(QWebEngineProfile* profile, std::shared_ptr<const WebViewHandlers> handlers, QObject* parent);

  // The top-level frame's address as Qt last reported it (see address_shown). The loads the
  // program starts itself go to pages that the navigation decision allows.
  const QUrl& top_level_address() const { return top_level_address_; }
  // Back and Forward, from the keys, the mouse's buttons or the menu, go only where the
  // navigation decision lets them; every other action as the engine does it.
  void triggerAction(WebAction action, bool checked = false) override;
  const WebViewHandlers& handlers() const { return *handlers_; }
  // A new window that the top-level document of `opener` (an origin's text) asked for by itself.
  void open_from_top_level(const QString& address, const QString& opener);
  void set_player_acts(PlayerActsWatch* acts) { player_acts_ = acts; }
  // The program's answer to a permission request: the state it gets at once, or none when the
  // program answers later through set_permission_state (when it asks the person).
  std::optional<PermissionState> decide_permission(PermissionKind kind, const std::optional<url::Url>& requester,
                                                   const std::optional<url::Url>& top_level);
  // The program's later answer (set_permission_state); false for a kind the engine cannot be told.
  bool set_permission(const url::Url& origin, PermissionKind kind, PermissionState state);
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

  // Shared with nobody but kept by pointer: the page's connections outlive no part of it.
  const std::shared_ptr<const WebViewHandlers> handlers_;
  QUrl top_level_address_;
  QUrl last_page_;  // what LoadPreviousPageAgain loads: the last shown address the decision kept
  ClipboardReads* clipboard_reads_ = nullptr;
  WindowOpens* window_opens_ = nullptr;
  PlayerActsWatch* player_acts_ = nullptr;
};

// Tells the engine `state` for `origin` and `feature` in the profile of `page`.
void apply_permission_state(QWebEnginePage* page, const QUrl& origin, QWebEnginePage::Feature feature,
                            PermissionState state);

}  // namespace oru::shell
