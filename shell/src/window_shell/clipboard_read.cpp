// Reading the clipboard through the permission prompt. The engine refuses a read unless
// JavascriptCanPaste is on, and tells nobody: the page's own world gets a wrapper around
// navigator.clipboard.readText and read that, on that refusal, asks a script of ours in a world of
// its own, which asks the program in a console message that only it can write (it begins with a
// mark that no page script knows). The program's answer turns JavascriptCanPaste on for the
// document and lets the read go on, or lets the refusal through.
//
// What a page script can do to the wrapper gains it nothing: whatever it sends is asked for the
// document's own origin, and a read succeeds only where the setting, which the program alone
// sets, is on. A frame has neither script, so a frame never makes a bar appear. What follows from
// each question, answer and load is permissions::ClipboardReading's.
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "permissions/clipboard_reading.h"
#include "window_shell/clipboard_read.h"
#include "window_shell/engine_address.h"
#include "window_shell/page_scripts.h"

namespace oru::shell {

ClipboardReads::ClipboardReads(QWebEnginePage* page, Decide decide, DecideNow decide_now)
    : QObject(page),
      page_(page),
      decide_(std::move(decide)),
      decide_now_(std::move(decide_now)),
      question_mark_(random_mark(QStringLiteral("ludora-clipboard-question-"))),
      delegated_mark_(random_mark(QStringLiteral("ludora-clipboard-delegated-"))) {
  using page_scripts::File;
  const auto page_world = QWebEngineScript::MainWorld;
  page->scripts().insert(top_level_document_script(QStringLiteral("ludora-clipboard-wrapper"), page_world,
                                                   page_script(File::ClipboardReadWrapper)));
  page->scripts().insert(top_level_document_script(QStringLiteral("ludora-clipboard-asker"), kClipboardWorld,
                                                   page_script(File::ClipboardReadAsker).arg(question_mark_)));
  QWebEngineScript frames = top_level_document_script(QStringLiteral("ludora-clipboard-frames"), kClipboardWorld,
                                                      page_script(File::ClipboardDelegatedFrame).arg(delegated_mark_));
  frames.setRunsOnSubFrames(true);
  page->scripts().insert(frames);
  connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
      report(permissions::ClipboardLoadStarted{parse_engine_url(info.url()), granted_now(info.url())});
    else
      report(permissions::ClipboardLoadEnded{});
  });
  connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& address) {
    report(permissions::ClipboardAddressShown{parse_engine_url(address), granted_now(address)});
  });
}

bool ClipboardReads::granted_now(const QUrl& address) const {
  const auto parsed = parse_engine_url(address);
  return parsed && decide_now_(*parsed, address) == PermissionState::Granted;
}

bool ClipboardReads::take_question(const QString& message) {
  const permissions::ClipboardMessage read = permissions::read_clipboard_message(
      message.toStdString(), question_mark_.toStdString(), delegated_mark_.toStdString());
  switch (read.kind) {
    case permissions::ClipboardMessage::NotOurs: return false;
    case permissions::ClipboardMessage::Malformed: break;
    case permissions::ClipboardMessage::Question: report(read.question); break;
    case permissions::ClipboardMessage::DelegatedFrame: report(permissions::DelegatedFrameSeen{}); break;
  }
  return true;
}

void ClipboardReads::settle(const std::string& origin, PermissionState state) {
  report(permissions::ClipboardSettled{origin, state == PermissionState::Granted});
}

void ClipboardReads::report(const permissions::ClipboardEvent& event) {
  for (const permissions::ClipboardEffect& effect : reading_.apply(event))
    std::visit([this](const auto& e) { carry_out(e); }, effect);
}

// The engine reads only with both settings on.
void ClipboardReads::carry_out(const permissions::SetPaste& e) {
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, e.allowed);
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, e.allowed);
}

void ClipboardReads::carry_out(const permissions::AnswerReads& e) {
  // A document that went meanwhile has another id, or no script of ours: the answer is dropped.
  for (const std::string& document : e.documents)
    page_->runJavaScript(QStringLiteral("if (typeof clipboardAnswered === 'function') clipboardAnswered('%1', %2);")
                             .arg(QString::fromStdString(document), e.allowed ? QStringLiteral("true") : QStringLiteral("false")),
                         kClipboardWorld);
}

void ClipboardReads::carry_out(const permissions::DecideRead& e) {
  if (const auto state = decide_(e.requester, e.top_level)) settle(e.origin, *state);
}

}  // namespace oru::shell
