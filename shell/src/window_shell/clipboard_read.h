#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "window_shell/shell.h"

class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace oru::shell {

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

}  // namespace oru::shell
