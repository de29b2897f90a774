// After the renderer of a window's page ended abnormally: the page again, or the stopped page.
#include <QTimer>
#include <QWebEngineScriptCollection>

#include "content/answer.h"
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
    QUrl shown = window_->page()->url();
    // A renderer that ended before its first page: the start page.
    if (shown.isEmpty()) shown = QUrl(QString::fromUtf8(content::kLocalOrigin.data(), qsizetype(content::kLocalOrigin.size())) + "/");
    const QByteArray text = shown.toEncoded();
    const std::string_view address(text.constData(), std::size_t(text.size()));
    const bool stopped_page_shown = behaviour::is_stopped_page(address);
    const auto now = behaviour::Clock::now();
    const behaviour::Recovery recovery = behaviour::recover_from_renderer_end(previous_end_, now, stopped_page_shown);
    previous_end_ = now;
    QUrl target = shown;
    if (recovery.action == behaviour::RecoveryAction::ShowStoppedPage && !stopped_page_shown)
      target = QUrl::fromEncoded(QByteArray::fromStdString(behaviour::stopped_page_address(address)));
    // Not from inside the engine's notice of the end.
    QTimer::singleShot(recovery.delay, window_->page(), [page = window_->page(), target] { page->load(target); });
  }

  ShellWindow* window_;
  std::optional<behaviour::Clock::time_point> previous_end_;
};

}  // namespace

void install_crash_recovery(ShellWindow* window) { new CrashRecovery(window); }

}  // namespace oru::shell
