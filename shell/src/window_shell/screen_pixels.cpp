#include "window_shell/screen_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace oru::shell {

namespace {

std::int32_t to_physical(int logical, double dpr) { return static_cast<std::int32_t>(std::lround(logical * dpr)); }

}  // namespace

int to_logical(std::int64_t physical, double dpr) { return static_cast<int>(std::lround(physical / dpr)); }

Size to_physical(QSize logical, double dpr) {
  return {static_cast<std::uint32_t>(to_physical(logical.width(), dpr)),
          static_cast<std::uint32_t>(to_physical(logical.height(), dpr))};
}

Position to_physical(QPoint logical, const QScreen* screen) {
  if (!screen) return {logical.x(), logical.y()};
  const QPoint corner = screen->geometry().topLeft();
  const double dpr = screen->devicePixelRatio();
  return {corner.x() + to_physical(logical.x() - corner.x(), dpr),
          corner.y() + to_physical(logical.y() - corner.y(), dpr)};
}

QPoint to_logical(Position physical, const QScreen* fallback) {
  const QScreen* screen = fallback;
  for (const QScreen* candidate : QGuiApplication::screens()) {
    const QPoint corner = candidate->geometry().topLeft();
    const Size size = to_physical(candidate->geometry().size(), candidate->devicePixelRatio());
    const std::int64_t dx = std::int64_t{physical.x} - corner.x(), dy = std::int64_t{physical.y} - corner.y();
    if (dx >= 0 && dy >= 0 && dx < size.width && dy < size.height) {
      screen = candidate;
      break;
    }
  }
  if (!screen) return {physical.x, physical.y};
  const QPoint corner = screen->geometry().topLeft();
  const double dpr = screen->devicePixelRatio();
  return {corner.x() + to_logical(std::int64_t{physical.x} - corner.x(), dpr),
          corner.y() + to_logical(std::int64_t{physical.y} - corner.y(), dpr)};
}

}  // namespace oru::shell
