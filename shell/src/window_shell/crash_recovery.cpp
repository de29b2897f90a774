// After the renderer of a window's page ended abnormally: the page again, or the stopped page.
#include <QTimer>
#include <QWebEngineScriptCollection>

#include "navigation/local_origin.h"
#include "window_behaviour/crash_recovery.h"
#include "window_shell/internal.h"

namespace oru::shell {

namespace {

namespace behaviour = window_behaviour;

class CrashRecovery : public QObject {
 public:
  explicit CrashRecovery(ShellWindow* window) : QObject(window), window_(window) {
    connect(window->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
              if (status != QWebEnginePage::NormalTerminationStatus) recover();
            });
    // A renderer started after another one ended does not always get the page's scripts, and a
    // local page without them has no bridge: the new renderer is given them again.
    connect(window->page(), &QWebEnginePage::renderProcessPidChanged, this, [this](qint64 pid) {
      if (pid == 0 || !previous_end_) return;
      QWebEngineScriptCollection& scripts = window_->page()->scripts();
      const QList<QWebEngineScript> all = scripts.toList();
      scripts.clear();
      scripts.insert(all);
    });
  }

 private:
  void recover() {
    // An end before the page that recovery brings back has loaded is an end of that page: the
    // warm-up document is never what the window shows, and the page's address may not have
    // reached the page's own record when its renderer ended.
    QUrl shown = window_->page()->url();
    if (recovering_ || shown == local_address(kWarmUpPath)) shown = target_;
    // A renderer that ended before its first page: the start page.
    if (shown.isEmpty()) shown = local_address("/");
    const QByteArray text = shown.toEncoded();
    const std::string_view address(text.constData(), std::size_t(text.size()));
    const bool stopped_page_shown = behaviour::is_stopped_page(address);
    const auto now = behaviour::Clock::now();
    const behaviour::Recovery recovery = behaviour::recover_from_renderer_end(previous_end_, now, stopped_page_shown);
    previous_end_ = now;
    QUrl target = shown;
    if (recovery.action == behaviour::RecoveryAction::ShowStoppedPage && !stopped_page_shown)
      target = QUrl::fromEncoded(QByteArray::fromStdString(behaviour::stopped_page_address(address)));
    // What the last attempt still had to load is dropped: the failed load of the document that
    // was shown when its renderer ended must not start the next one ahead of the delay.
    ++attempt_;
    // Not from inside the engine's notice of the end.
    QTimer::singleShot(recovery.delay, this, [this, target] { load_after_warm_up(target); });
  }

  // The first document of a renderer started after an end can commit before that renderer has
  // the page's scripts. A local document that needs none (the logo) comes first, so the page
  // itself is the renderer's second document, which gets the scripts given again above.
  void load_after_warm_up(const QUrl& target) {
    const int attempt = ++attempt_;
    target_ = target;
    recovering_ = true;
    QWebEnginePage* page = window_->page();
    connect(page, &QWebEnginePage::loadFinished, this, [this, attempt, target](bool) {
      if (attempt != attempt_) return;  // a newer end took over
      connect(window_->page(), &QWebEnginePage::loadFinished, this, [this, attempt](bool) {
        if (attempt == attempt_) recovering_ = false;
      }, Qt::SingleShotConnection);
      window_->page()->load(target);
    }, Qt::SingleShotConnection);
    page->load(local_address(kWarmUpPath));
  }

  static QUrl local_address(const char* path) {
    return QUrl(QString::fromUtf8(navigation::kLocalOrigin.data(), qsizetype(navigation::kLocalOrigin.size())) + path);
  }

  static constexpr const char* kWarmUpPath = "/logo.svg";

  ShellWindow* window_;
  QUrl target_;              // the page the last recovery brings back
  bool recovering_ = false;  // until that page has loaded
  int attempt_ = 0;          // the current recovery; an end or a newer recovery replaces it
  std::optional<behaviour::Clock::time_point> previous_end_;
};

}  // namespace

void install_crash_recovery(ShellWindow* window) { new CrashRecovery(window); }

}  // namespace oru::shell
