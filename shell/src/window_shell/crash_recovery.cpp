// After the renderer of a window's page ended abnormally: the page again, or the stopped page
// (window_behaviour's recovery, fed with the page's events), and a note once the page is back.
#include <QTimer>
#include <QWebEngineScriptCollection>
#include <variant>

#include "navigation/local_origin.h"
#include "window_behaviour/crash_recovery.h"
#include "window_behaviour/hints.h"
#include "window_shell/engine_address.h"
#include "window_shell/main_window.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

namespace behaviour = window_behaviour;

class CrashRecovery : public QObject {
 public:
  explicit CrashRecovery(ShellWindow* window) : QObject(window), window_(window) {
    connect(window->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
              if (status != QWebEnginePage::NormalTerminationStatus)
                take(behaviour::RendererEnded{behaviour::Clock::now(), address_text(window_->page()->url())});
            });
    connect(window->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) { take(behaviour::LoadFinished{ok}); });
    // A renderer started after another one ended does not always get the page's scripts, and a
    // local page without them has no bridge: the new renderer is given them again.
    connect(window->page(), &QWebEnginePage::renderProcessPidChanged, this, [this](qint64 pid) {
      if (pid == 0 || !state_.previous_end) return;
      QWebEngineScriptCollection& scripts = window_->page()->scripts();
      const QList<QWebEngineScript> all = scripts.toList();
      scripts.clear();
      scripts.insert(all);
    });
  }

 private:
  void take(const behaviour::RecoveryEvent& event) {
    behaviour::RecoveryStep step = behaviour::next_recovery(state_, event, navigation::kLocalOriginRoot);
    state_ = std::move(step.state);
    for (const behaviour::RecoveryEffect& effect : step.effects) carry_out(effect);
  }

  void carry_out(const behaviour::RecoveryEffect& effect) {
    if (const auto* wait = std::get_if<behaviour::WaitThenResume>(&effect)) {
      // Also without a pause, not from inside the engine's notice of the end.
      QTimer::singleShot(wait->delay, this, [this, attempt = wait->attempt] { take(behaviour::PauseOver{attempt}); });
    } else if (const auto* load = std::get_if<behaviour::LoadAddress>(&effect)) {
      window_->page()->load(QUrl::fromEncoded(QByteArray::fromStdString(load->address)));
    } else {
      show_notice(window_, behaviour::page_reloaded_text(window_language(window_)), behaviour::kNoteShown);
    }
  }

  ShellWindow* window_;
  behaviour::RecoveryState state_;
};

}  // namespace

void install_crash_recovery(ShellWindow* window) { new CrashRecovery(window); }

}  // namespace oru::shell
