// The first placement of a window fits its screen: a configured or restored size that does not
// fit the work area of the window's screen is shrunk, and the window moved so that its title bar
// is on the screen (the rule is window_state::fit_on_work_area). Until the window manager has
// framed the window its frame is unknown, so the window is fitted without it when it is first
// shown, and once more, with the frame, as soon as the frame is known; then it is the user's.
// No event tells when the frame becomes known (the window manager framing a window in place
// moves nothing), so it is looked for a few times a second, for a few seconds at most.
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

using window_state::fit_on_work_area;
using window_state::Placement;

constexpr auto kFrameCheckInterval = std::chrono::milliseconds(50);
constexpr int kFrameChecks = 100;  // five seconds; a window manager frames a window far sooner

std::uint32_t length(int value) { return static_cast<std::uint32_t>(std::max(value, 0)); }

class FirstPlacementFit : public QObject {
 public:
  explicit FirstPlacementFit(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      window_->removeEventFilter(this);
      if (placed_by_window_manager()) {
        deleteLater();
      } else {
        fit(QMargins());
        if (window_->windowFlags().testFlag(Qt::FramelessWindowHint)) {
          deleteLater();  // the size without a frame was the whole of it
        } else {
          wait_for_frame();
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Maximised, full screen or minimised: the window manager decides the geometry.
  bool placed_by_window_manager() const {
    return (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0;
  }

  void wait_for_frame() {
    auto* timer = new QTimer(this);
    timer->setInterval(kFrameCheckInterval);
    connect(timer, &QTimer::timeout, this, [this, checks = 0]() mutable {
      const std::optional<QMargins> frame = known_frame();
      if (frame && !placed_by_window_manager()) fit(*frame);
      if (frame || placed_by_window_manager() || ++checks == kFrameChecks) deleteLater();
    });
    timer->start();
  }

  std::optional<QMargins> known_frame() const {
    const QWindow* native = window_->windowHandle();
    if (native == nullptr || native->frameMargins().isNull()) return std::nullopt;
    // Qt gives the frame in whole device-independent pixels; at a scale factor other than 1
    // each side may be up to half a pixel thicker than that.
    const int rounding = window_->devicePixelRatioF() == 1.0 ? 0 : 1;
    return native->frameMargins() + QMargins(rounding, rounding, rounding, rounding);
  }

  void fit(const QMargins& frame) {
    const QRect outer = window_->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (screen == nullptr) screen = window_->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize minimum = window_->minimumSize();
    const Placement wanted{outer.x(), outer.y(), {length(window_->width()), length(window_->height())}};
    const Placement fitted = fit_on_work_area(
        wanted, {length(minimum.width()), length(minimum.height())},
        {length(frame.left()), length(frame.top()), length(frame.right()), length(frame.bottom())},
        {area.x(), area.y(), length(area.width()), length(area.height())});
    if (fitted == wanted) return;
    const QSize size(static_cast<int>(fitted.inner.width), static_cast<int>(fitted.inner.height));
    // Where even the minimum size does not fit, the window takes the whole work area.
    if (minimum.width() > size.width() || minimum.height() > size.height()) {
      window_->setMinimumSize(minimum.boundedTo(size));
    }
    window_->resize(size);
    window_->move(fitted.x, fitted.y);
  }

  QWidget* window_;
};

}  // namespace

void keep_first_placement_on_screen(ShellWindow* window) { window->installEventFilter(new FirstPlacementFit(window)); }

}  // namespace oru::shell
