/*
 * Turns Qt's sizes, points and screens into window_state's plain records, has its rules convert
 * them and turns the results back. Lengths and sizes need only a scale factor, while points need a
 * screen, whose origin and scale both count.
 */
#include "window_shell/screen_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "window_state/pixels.h"

namespace oru::shell {

namespace {

// A null screen gives none, which the point conversions pass on to window_state as it is.
std::optional<window_state::Screen> screen_of(const QScreen* screen) {
  if (!screen) return std::nullopt;
  const QRect g = screen->geometry();
  return window_state::Screen{{g.x(), g.y()},
                              {static_cast<std::uint32_t>(g.width()), static_cast<std::uint32_t>(g.height())},
                              screen->devicePixelRatio()};
}

}  // namespace

int to_logical(std::int64_t physical, double dpr) { return window_state::to_logical(physical, dpr); }

// Neither side may be negative, as in a default QSize (-1, -1): the unsigned cast would wrap.
Size to_physical(QSize logical, double dpr) {
  const window_state::Extent e = window_state::to_physical(
      {static_cast<std::uint32_t>(logical.width()), static_cast<std::uint32_t>(logical.height())}, dpr);
  return {e.width, e.height};
}

Position to_physical(QPoint logical, const QScreen* screen) {
  const window_state::Point p = window_state::to_physical({logical.x(), logical.y()}, screen_of(screen));
  return {p.x, p.y};
}

QPoint to_logical(Position physical, const QScreen* fallback) {
  std::vector<window_state::Screen> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(*screen_of(screen));
  const window_state::Point p = window_state::to_logical({physical.x, physical.y}, screens, screen_of(fallback));
  return {p.x, p.y};
}

}  // namespace oru::shell
