// The player's acts in the page, for what a page may do only when the player asks (pointer lock,
// print()): the engine says neither whether the user asked nor which frame did. A script of ours
// in a world of its own, in every frame, reports the player's presses and the frame's print()
// (its beforeprint event) in console messages that begin with a mark no page script knows, with
// the frame's own origin; the window sees Escape itself, before the engine.
#include <QKeyEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "window_shell/engine_address.h"
#include "window_shell/main_window.h"
#include "window_shell/page_scripts.h"
#include "window_shell/player_acts.h"
#include "window_shell/print.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

namespace behaviour = window_behaviour;

// A report of print() is taken for a request of the engine's that came this near it.
constexpr auto kPrintReportAge = std::chrono::seconds(1);
// How long a pointer lock waits for the document of the player's press to report it.
constexpr auto kPressReportWait = std::chrono::seconds(1);

// The player's presses as the window gets them, before the engine: Escape, and any other.
class PressFilter : public QObject {
 public:
  PressFilter(QObject* parent, std::function<void(bool escape)> pressed) : QObject(parent), pressed_(std::move(pressed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
      pressed_(static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape);
    else if (event->type() == QEvent::MouseButtonPress)
      pressed_(false);
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(bool)> pressed_;
};

}  // namespace

PlayerActsWatch::PlayerActsWatch(ShellWindow* window)
    : QObject(window), window_(window), report_mark_(random_mark(QStringLiteral("ludora-player-act-"))) {
  QWebEngineScript script;
  script.setName(QStringLiteral("ludora-player-acts"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(kPlayerActsWorld);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(page_script(page_scripts::File::PlayerActsReporter).arg(report_mark_));
  window->page()->scripts().insert(script);
  filter_engine_input(window, new PressFilter(this, [this](bool escape) {
    const auto now = behaviour::Clock::now();
    if (escape) {
      acts_.last_escape = now;
      return;
    }
    acts_.last_press = now;
    acts_.last_press_on_own_page.reset();  // until its document reports it
  }));
  lock_wait_.setSingleShot(true);
  connect(&lock_wait_, &QTimer::timeout, this, [this] {
    // A press that its document never reported is nobody's the program knows.
    if (acts_.last_press && !acts_.last_press_on_own_page) acts_.last_press_on_own_page = false;
    settle_locks();
  });
  connect(window->view(), &QWebEngineView::printRequested, this, [this] {
    ++prints_waiting_;
    settle_prints();
  });
  // A press belongs to its document, as the engine's activation does: a new top-level document
  // starts with none.
  connect(window->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) acts_.last_press.reset();
  });
  print_wait_.setSingleShot(true);
  connect(&print_wait_, &QTimer::timeout, this, [this] {
    // A print() whose frame never reported is nobody's the program knows.
    for (; prints_waiting_ > 0; --prints_waiting_) window_->printing()->request({behaviour::PrintSource::Page, false});
  });
}

bool PlayerActsWatch::take_report(const QString& message) {
  if (!message.startsWith(report_mark_ + ' ')) return false;
  const QStringList parts = message.mid(report_mark_.size() + 1).split(' ');
  if (parts.size() != 2) return true;
  const auto now = behaviour::Clock::now();
  const bool own = own_page(parts[1]);
  if (parts[0] == QLatin1String("press")) {
    // The report of the press the window saw last (a document reports it after the window saw
    // it), or of one the window did not see pass.
    if (!acts_.last_press || acts_.last_press_on_own_page) acts_.last_press = now;
    acts_.last_press_on_own_page = own;
    settle_locks();
  } else if (parts[0] == QLatin1String("print")) {
    print_reports_.push_back({now, own});
    settle_prints();
  }
  return true;
}

void PlayerActsWatch::answer_pointer_lock(std::function<void(bool)> answer) {
  locks_waiting_.push_back(std::move(answer));
  settle_locks();
}

void PlayerActsWatch::settle_locks() {
  if (locks_waiting_.empty()) return;
  const behaviour::LockAnswer answer = behaviour::answer_pointer_lock(acts_, behaviour::Clock::now());
  if (answer == behaviour::LockAnswer::WaitForThePress) {
    if (!lock_wait_.isActive()) lock_wait_.start(kPressReportWait);
    return;
  }
  lock_wait_.stop();
  for (auto& waiting : std::exchange(locks_waiting_, {})) waiting(answer == behaviour::LockAnswer::Allow);
}

// The documents that may lock the pointer are the site's and the program's own.
bool PlayerActsWatch::own_page(const QString& origin) const {
  ShellPage* page = window_->page();
  return page->decide_permission(PermissionKind::MouseLock, parse_engine_url(QUrl(origin)),
                                 parse_engine_url(page->top_level_address())) == PermissionState::Granted;
}

// Each print() of the engine's with its frame's report, in order; a report too old to be one's
// (the program's own printing fires beforeprint too) is dropped.
void PlayerActsWatch::settle_prints() {
  const auto now = behaviour::Clock::now();
  while (!print_reports_.empty() && now - print_reports_.front().at > kPrintReportAge) print_reports_.pop_front();
  while (prints_waiting_ > 0 && !print_reports_.empty()) {
    const bool own = print_reports_.front().own_page;
    print_reports_.pop_front();
    --prints_waiting_;
    window_->printing()->request({behaviour::PrintSource::Page, own});
  }
  if (prints_waiting_ > 0 && !print_wait_.isActive()) print_wait_.start(kPrintReportAge);
  if (prints_waiting_ == 0) print_wait_.stop();
}

}  // namespace oru::shell
