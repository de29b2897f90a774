#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "permissions/clipboard_reading.h"
#include "window_shell/shell.h"

class QWebEnginePage;

namespace oru::shell {

// Reading the clipboard (navigator.clipboard.readText and read). This engine asks nobody: it
// grants a read while the page's settings JavascriptCanAccessClipboard and JavascriptCanPaste are
// both on and refuses it otherwise. A script of the program's in each top-level document asks
// the program when a read is refused; the program's answer turns JavascriptCanPaste on for that
// document and lets the read go on, or lets the refusal through (clipboard_read.cpp).
class ClipboardReads : public QObject {
 public:
  // The program's answer for a read of `requester` in a page at `top_level` (the page being
  // loaded while a top-level load is under way); none when it answers later, through settle.
  using Decide = std::function<std::optional<PermissionState>(const url::Url& requester,
                                                              const std::optional<url::Url>& top_level)>;
  // What the program gives a read of `requester` in a top-level document at `top_level` now,
  // without asking anyone.
  using DecideNow = std::function<PermissionState(const url::Url& requester, const QUrl& top_level)>;
  ClipboardReads(QWebEnginePage* page, Decide decide, DecideNow decide_now);
  // A console message of the page: true when it was one of the clipboard scripts'.
  bool take_question(const QString& message);
  // The program's answer for `origin` (ASCII serialisation): settles the reads of that origin
  // that wait for one; a refusal also holds for the document shown.
  void settle(const std::string& origin, PermissionState state);

 private:
  bool granted_now(const QUrl& address) const;
  void report(const permissions::ClipboardEvent& event);
  void carry_out(const permissions::SetPaste& e);
  void carry_out(const permissions::AnswerReads& e);
  void carry_out(const permissions::DecideRead& e);

  QWebEnginePage* page_;
  const Decide decide_;
  const DecideNow decide_now_;
  const QString question_mark_;  // begins every question; known to the program's isolated world only
  const QString delegated_mark_;  // a frame of another origin that may read; known to that world only
  permissions::ClipboardReading reading_;
};

}  // namespace oru::shell
