// The first placement of a window fits the work area of its screen, as
// window_state::FirstPlacementFit and fit_on_work_area decide: the window shell reports the
// showing, looks for the window manager's frame and carries out the fitted placement.
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <optional>

#include "window_shell/main_window.h"
#include "window_shell/window_parts.h"
#include "window_state/fit.h"

namespace oru::shell {

namespace {

using window_state::FirstPlacementFit;
using window_state::FrameMargins;

// A negative value becomes 0 before the cast, which would otherwise wrap: -1 would turn into
// 4294967295.
std::uint32_t length(int value) { return static_cast<std::uint32_t>(std::max(value, 0)); }
int pixels(std::uint32_t value) { return static_cast<int>(value); }

// Waits as an event filter for the window's first showing, then asks rule_ what to do, at once
// and, if need be, on each tick of a timer. It belongs to the window and goes with it, unless the
// rule is done earlier.
class FirstPlacementFitter : public QObject {
 public:
  explicit FirstPlacementFitter(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      // Only the first showing counts: a window hidden and shown again keeps the place it has by
      // then.
      window_->removeEventFilter(this);
      if (carry_out(rule_.shown(placed_by_window_manager(), window_->windowFlags().testFlag(Qt::FramelessWindowHint))))
        wait_for_frame();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // True while the frame is still to be looked for.
  bool carry_out(const FirstPlacementFit::Step& step) {
    if (step.fit_with) fit(*step.fit_with);
    // Deferred, because this runs inside the object's own event filter or its timer's slot.
    if (step.done) deleteLater();
    return !step.done;
  }

  bool placed_by_window_manager() const {
    return (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0;
  }

  void wait_for_frame() {
    auto* timer = new QTimer(this);
    timer->setInterval(std::chrono::milliseconds(FirstPlacementFit::kFrameCheckIntervalMs));
    connect(timer, &QTimer::timeout, this, [this, timer] {
      // The deletion waits for the event loop, so the timer is stopped here to keep a finished
      // rule from being asked again.
      if (!carry_out(rule_.frame_check(placed_by_window_manager(), known_frame()))) timer->stop();
    });
    timer->start();
  }

  // None until the native window exists and reports a frame with at least one margin above zero.
  std::optional<FrameMargins> known_frame() const {
    const QWindow* native = window_->windowHandle();
    if (native == nullptr || native->frameMargins().isNull()) return std::nullopt;
    const QMargins frame = native->frameMargins();
    return window_state::frame_to_fit(
        {length(frame.left()), length(frame.top()), length(frame.right()), length(frame.bottom())},
        window_->devicePixelRatioF());
  }

  // Position and size differ in kind: x and y are the frame's outer corner, width and height leave
  // the frame out. move() and resize() take them the same way.
  void fit(const FrameMargins& frame) {
    const QRect outer = window_->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(outer.center());
    // The centre may lie outside every screen; the screen Qt assigns to the window then serves.
    if (screen == nullptr) screen = window_->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize minimum = window_->minimumSize();
    const auto refit = window_state::refit_on_work_area(
        {outer.x(), outer.y(), {length(window_->width()), length(window_->height())}},
        {length(minimum.width()), length(minimum.height())}, frame,
        {area.x(), area.y(), length(area.width()), length(area.height())});
    if (!refit) return;
    const QSize fitted_minimum(pixels(refit->minimum.width), pixels(refit->minimum.height));
    // The minimum goes first, since resize() never goes below it: with a minimum height of 800, a
    // fitted height of 700 would stay 800.
    if (fitted_minimum != minimum) window_->setMinimumSize(fitted_minimum);
    window_->resize(pixels(refit->placement.inner.width), pixels(refit->placement.inner.height));
    window_->move(refit->placement.x, refit->placement.y);
  }

  QWidget* window_;
  FirstPlacementFit rule_;
};

}  // namespace

void keep_first_placement_on_screen(ShellWindow* window) { window->installEventFilter(new FirstPlacementFitter(window)); }

}  // namespace oru::shell
