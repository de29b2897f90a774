// One window's page: the engine's questions and reports to the program's handlers, and their
// answers carried out.
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>

#include "url/origin.h"
#include "window_shell/clipboard_read.h"
#include "window_shell/engine_address.h"
#include "window_shell/failed_load.h"
#include "window_shell/player_acts.h"
#include "window_shell/web_page.h"
#include "window_shell/window_open.h"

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

}  // namespace

ShellPage::ShellPage(QWebEngineProfile* profile, std::shared_ptr<const WebViewHandlers> handlers, QObject* parent)
    : QWebEnginePage(profile, parent), handlers_(std::move(handlers)) {
  // Every connection has the page itself as its context, so none outlives it.
  connect(this, &QWebEnginePage::urlChanged, this, &ShellPage::address_shown);
  connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
    // Not calling openIn() denies the request: there is never a second window.
    carry_out(handlers_->navigation({navigation::EngineEvent::NewWindow, parse_engine_url(request.requestedUrl()),
                                     true, request.isUserInitiated()}));
  });
  connect(this, &QWebEnginePage::titleChanged, this,
          [this](const QString& title) { handlers_->title_changed(title.toStdString()); });
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &ShellPage::answer_permission);
  connect(this, &QWebEnginePage::loadingChanged, this, &ShellPage::loading_changed);
  clipboard_reads_ = new ClipboardReads(this, [this](const url::Url& requester, const std::optional<url::Url>& top_level) {
    return decide_permission(PermissionKind::ClipboardRead, requester, top_level);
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
  return handlers_->permission(kind, requester, top_level);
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

bool ShellPage::set_permission(const url::Url& origin, PermissionKind kind, PermissionState state) {
  if (kind == PermissionKind::ClipboardRead) {
    clipboard_reads_->settle(url::serialize_origin(url::origin(origin)), state);
    return true;
  }
  const auto feature = feature_of(kind);
  if (!feature) return false;
  apply_permission_state(this, QUrl(QString::fromStdString(url::href(origin))), *feature, state);
  return true;
}

}  // namespace oru::shell
