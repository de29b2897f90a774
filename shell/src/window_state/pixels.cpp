#include "window_state/pixels.h"

#include <cmath>

namespace oru::window_state {

std::int32_t to_physical(std::int64_t logical, double scale) {
  return static_cast<std::int32_t>(std::lround(static_cast<double>(logical) * scale));
}

std::int32_t to_logical(std::int64_t physical, double scale) {
  return static_cast<std::int32_t>(std::lround(static_cast<double>(physical) / scale));
}

Extent to_physical(Extent logical, double scale) {
  return {static_cast<std::uint32_t>(to_physical(logical.width, scale)),
          static_cast<std::uint32_t>(to_physical(logical.height, scale))};
}

Point to_physical(Point logical, const std::optional<Screen>& screen) {
  if (!screen) return logical;
  const Point corner = screen->corner;
  return {corner.x + to_physical(std::int64_t{logical.x} - corner.x, screen->scale),
          corner.y + to_physical(std::int64_t{logical.y} - corner.y, screen->scale)};
}

std::optional<Screen> screen_showing(Point physical, std::span<const Screen> screens) {
  for (const Screen& screen : screens) {
    const Extent size = to_physical(screen.size, screen.scale);
    const std::int64_t dx = std::int64_t{physical.x} - screen.corner.x, dy = std::int64_t{physical.y} - screen.corner.y;
    if (dx >= 0 && dy >= 0 && dx < size.width && dy < size.height) return screen;
  }
  return std::nullopt;
}

Point to_logical(Point physical, std::span<const Screen> screens, const std::optional<Screen>& fallback) {
  std::optional<Screen> screen = screen_showing(physical, screens);
  if (!screen) screen = fallback;
  if (!screen) return physical;
  const Point corner = screen->corner;
  return {corner.x + to_logical(std::int64_t{physical.x} - corner.x, screen->scale),
          corner.y + to_logical(std::int64_t{physical.y} - corner.y, screen->scale)};
}

}  // namespace oru::window_state
