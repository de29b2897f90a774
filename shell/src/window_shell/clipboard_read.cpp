// Reading the clipboard through the permission prompt. The engine refuses a read unless
// JavascriptCanPaste is on, and tells nobody: the page's own world gets a wrapper around
// navigator.clipboard.readText and read that, on that refusal, asks a script of ours in a world of
// its own, which asks the program in a console message that only it can write (it begins with a
// mark that no page script knows). The program's answer turns JavascriptCanPaste on for the
// document and lets the read go on, or lets the refusal through.
//
// What a page script can do to the wrapper gains it nothing: whatever it sends is asked for the
// document's own origin, and a read succeeds only where the setting, which the program alone
// sets, is on. A frame has neither script, so a frame never makes a bar appear.
//
// The setting is the page's, for all its frames. The engine's permissions policy refuses a frame
// of another origin unless the site delegates reading to it (allow="clipboard-read"); the
// decision gives such a frame nothing, and the engine cannot be told so for one frame. So a frame
// of another origin that may read reports itself, and from then until the next top-level load
// the setting stays off for the whole page: the site's own document cannot read either there.
#include <QRegularExpression>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "url/origin.h"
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
  connect(page, &QWebEnginePage::loadingChanged, this, &ClipboardReads::loading_changed);
  // A document whose origin the decision grants now (a remembered "Allow") reads without asking,
  // and permissions.query says so.
  connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& address) { allow_paste_for(address); });
}

void ClipboardReads::allow_paste_for(const QUrl& address) {
  const auto parsed = parse_engine_url(address);
  allow_paste(parsed && decide_now_(*parsed, address) == PermissionState::Granted);
}

bool ClipboardReads::take_question(const QString& message) {
  if (message == delegated_mark_) {
    delegated_frame_ = true;
    allow_paste(false);
    return true;
  }
  if (!message.startsWith(question_mark_ + ' ')) return false;
  static const QRegularExpression kQuestion(QStringLiteral("^([0-9a-f]{32}) (\\S+)$"));
  const QRegularExpressionMatch parts = kQuestion.match(QStringView(message).mid(question_mark_.size() + 1));
  if (!parts.hasMatch()) return true;
  const QString document = parts.captured(1);
  const url::ParseResult requester = url::parse(parts.captured(2).toStdString());
  if (!requester) {
    // An opaque origin ("null"): nobody the program could ask about.
    answer({document}, false);
    return true;
  }
  const std::string origin = url::serialize_origin(url::origin(*requester));
  if (!waiting_[origin].insert(document).second) return true;
  if (const auto state = decide_(*requester, loading_)) settle(origin, *state);
  return true;
}

void ClipboardReads::settle(const std::string& origin, PermissionState state) {
  if (state != PermissionState::Granted) allow_paste(false);
  const auto found = waiting_.find(origin);
  if (found == waiting_.end()) return;
  const std::set<QString> documents = std::move(found->second);
  waiting_.erase(found);
  // The asking documents are the committed one, or one of that origin's during a load of the
  // same origin: the setting stays on until the next top-level load starts.
  if (state == PermissionState::Granted) allow_paste(true);
  answer(documents, state == PermissionState::Granted);
}

void ClipboardReads::loading_changed(const QWebEngineLoadingInfo& info) {
  if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
    loading_.reset();
    return;
  }
  loading_ = info.url();
  delegated_frame_ = false;
  allow_paste_for(info.url());
  // The reads of the page that is going away are refused, as a closed bar refuses them.
  std::set<QString> documents;
  for (auto& [origin, asking] : waiting_) documents.merge(asking);
  waiting_.clear();
  answer(documents, false);
}

// The engine reads only with both settings on; the second also lets scripts write without the
// user's act, so both are on only for a document whose read was allowed.
void ClipboardReads::allow_paste(bool allowed) {
  allowed = allowed && !delegated_frame_;
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, allowed);
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, allowed);
}

void ClipboardReads::answer(const std::set<QString>& documents, bool allowed) {
  // A document that went meanwhile has another id, or no script of ours: the answer is dropped.
  for (const QString& document : documents)
    page_->runJavaScript(QStringLiteral("if (typeof clipboardAnswered === 'function') clipboardAnswered('%1', %2);")
                             .arg(document, allowed ? QStringLiteral("true") : QStringLiteral("false")),
                         kClipboardWorld);
}

}  // namespace oru::shell
