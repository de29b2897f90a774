// The player's acts in the page, for what a page may do only when the player asks (pointer lock,
// print()): the engine says neither whether the user asked nor which frame did. A script of ours
// in a world of its own, in every frame, reports the player's presses and the frame's print()
// (its beforeprint event) in console messages that begin with a mark no page script knows, with
// the frame's own origin; the window sees Escape itself, before the engine.
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "text/marked_report.h"
#include "window_shell/page_scripts.h"
#include "window_shell/player_acts.h"
#include "window_shell/press_filter.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace behaviour = window_behaviour;

PlayerActsWatch::PlayerActsWatch(QWidget* window, QWebEngineView* view, OwnPage own_page, Print print)
    : QObject(window),
      own_page_(std::move(own_page)),
      print_(std::move(print)),
      report_mark_(random_mark(QStringLiteral("ludora-player-act-"))) {
  QWebEngineScript script;
  script.setName(QStringLiteral("ludora-player-acts"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(kPlayerActsWorld);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(page_script(page_scripts::File::PlayerActsReporter).arg(report_mark_));
  view->page()->scripts().insert(script);
  filter_engine_input(view, new PressFilter(this, [this](behaviour::Press press) {
    take(behaviour::WindowSawPress{press, behaviour::Clock::now()});
  }));
  press_wait_.setSingleShot(true);
  connect(&press_wait_, &QTimer::timeout, this, [this] { take(behaviour::PressWaitOver{behaviour::Clock::now()}); });
  print_wait_.setSingleShot(true);
  connect(&print_wait_, &QTimer::timeout, this, [this] { take(behaviour::PrintWaitOver{}); });
  connect(view, &QWebEngineView::printRequested, this,
          [this] { take(behaviour::PrintAsked{behaviour::Clock::now()}); });
  connect(view->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) take(behaviour::DocumentStarted{});
  });
}

bool PlayerActsWatch::take_report(const QString& message) {
  // "<mark> press|print <the frame's origin>"
  const std::string utf8 = message.toStdString();
  const text::MarkedReport report = text::read_marked_report(utf8, report_mark_.toStdString(), 2);
  if (!report.ours) return false;
  if (report.fields.empty()) return true;
  const auto now = behaviour::Clock::now();
  const auto own = [&] {
    return own_page_(QString::fromUtf8(report.fields[1].data(), static_cast<qsizetype>(report.fields[1].size())));
  };
  if (report.fields[0] == "press")
    take(behaviour::PressReported{own(), now});
  else if (report.fields[0] == "print")
    take(behaviour::PrintReported{own(), now});
  return true;
}

void PlayerActsWatch::answer_pointer_lock(std::function<void(bool)> answer) {
  locks_waiting_.push_back(std::move(answer));
  take(behaviour::LockAsked{behaviour::Clock::now()});
}

void PlayerActsWatch::take(const behaviour::ActsEvent& event) {
  behaviour::ActsStep step = behaviour::next_acts(state_, event);
  state_ = std::move(step.state);
  keep_running(press_wait_, step.press_wait, behaviour::kPressReportWait);
  keep_running(print_wait_, step.print_wait, behaviour::kPrintReportAge);
  for (const behaviour::ActsEffect& effect : step.effects) {
    if (const auto* locks = std::get_if<behaviour::AnswerLocks>(&effect)) {
      for (auto& waiting : std::exchange(locks_waiting_, {})) waiting(locks->allowed);
    } else {
      print_({behaviour::PrintSource::Page, std::get<behaviour::PrintFromPage>(effect).own_page});
    }
  }
}

void PlayerActsWatch::keep_running(QTimer& wait, bool running, std::chrono::milliseconds interval) {
  if (!running)
    wait.stop();
  else if (!wait.isActive())
    wait.start(interval);
}

}  // namespace oru::shell
