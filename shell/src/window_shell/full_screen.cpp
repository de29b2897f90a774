// Full screen of a window: the page's (an element's requestFullscreen()) and the user's (F11).
// Leaving a page's full screen returns the window to what the user had, and the window-state
// keeper sees that placement all along.
#include <QEvent>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWidget>
#include <utility>

#include "window_shell/full_screen.h"
#include "window_shell/screen_pixels.h"

namespace oru::shell {

using window_behaviour::FullScreenCause;

namespace {
// How long the window manager may take to carry out a change of full screen. On the way it may
// report other states (openbox first un-maximises a maximised window): those are not changes
// of the user's.
constexpr int kSettleMs = 750;
}  // namespace

FullScreenControl::FullScreenControl(QWidget* window, QWebEnginePage* page)
    : QObject(window), window_(window), page_(page) {
  window->installEventFilter(this);
  settling_.setSingleShot(true);
  settling_.setInterval(kSettleMs);
  connect(&settling_, &QTimer::timeout, this, &FullScreenControl::follow_window);
  connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
    request.accept();
    apply(request.toggleOn() ? FullScreenCause::PageEnters : FullScreenCause::PageLeaves);
  });
}

void FullScreenControl::apply(FullScreenCause cause) {
  const window_behaviour::FullScreenStep step =
      window_behaviour::next_full_screen(holders_, cause, window_->isMaximized());
  const bool page_held = holders_.page;
  if (!page_held && step.holders.page) {
    placement_before_page_ = Placement{to_physical(window_->size(), window_->devicePixelRatioF()),
                                       to_physical(window_->frameGeometry().topLeft(), window_->screen()),
                                       window_->isMaximized(), window_->isFullScreen()};
  }
  if (step.maximize) leave_to_maximized_ = true;
  if (!step.holders.page) placement_before_page_.reset();
  const window_behaviour::FullScreenHolders before = std::exchange(holders_, step.holders);
  if (step.end_page_full_screen) page_->triggerAction(QWebEnginePage::ExitFullScreen);
  // A page that toggles full screen in a burst changes the window once per turn of the event
  // loop, to the state it asked for last.
  if (!window_update_queued_) {
    window_update_queued_ = true;
    QTimer::singleShot(0, this, [this] { show_window_state(); });
  }
  if (page_held != holders_.page) Q_EMIT page_holds_changed(holders_.page);
  if (before != holders_) Q_EMIT holders_changed(before, holders_);
}

void FullScreenControl::show_window_state() {
  window_update_queued_ = false;
  const window_behaviour::WindowUpdate update =
      window_behaviour::update_window(holders_, window_->isFullScreen(), leave_to_maximized_);
  leave_to_maximized_ = update.leave_to_maximized;
  if (!update.change) return;
  Qt::WindowStates states = window_->windowState() & ~Qt::WindowActive;
  states = update.full_screen ? states | Qt::WindowFullScreen : states & ~Qt::WindowFullScreen;
  if (update.maximize) states |= Qt::WindowMaximized;
  settling_.start();
  window_->setWindowState(states);
}

void FullScreenControl::follow_window() {
  if (const auto cause = window_behaviour::window_change_cause(holders_, window_->isFullScreen())) apply(*cause);
}

bool FullScreenControl::eventFilter(QObject* watched, QEvent* event) {
  // The window manager (or the keeper's restore) may change full screen on its own; the states
  // on the way of a change of ours, or before one that is still to be carried out, are not that.
  if (watched == window_ && event->type() == QEvent::WindowStateChange && !settling_.isActive() &&
      !window_update_queued_)
    follow_window();
  return QObject::eventFilter(watched, event);
}

}  // namespace oru::shell
