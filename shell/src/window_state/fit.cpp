#include "window_state/fit.h"

#include <algorithm>

namespace oru::window_state {
namespace {

// In 64-bit arithmetic, so that no sum of 32-bit values wraps.
struct Span {
  std::int64_t start;
  std::int64_t length;
};

// The inner length, raised to the minimum and, when the frame with it does not fit, cut to the
// room; at least one unit, as no window is empty.
std::int64_t fitted_length(std::int64_t wanted, std::int64_t minimum, std::int64_t frame, std::int64_t room) {
  const std::int64_t raised = std::max(wanted, minimum);
  if (raised + frame <= room) return raised;
  return std::max<std::int64_t>(room - frame, 1);
}

// The start that puts [start, start + outer) on the area, moved as little as possible; the
// area's start when the window is larger than the area.
std::int64_t fitted_start(std::int64_t start, std::int64_t outer, const Span& area) {
  return std::max(area.start, std::min(start, area.start + area.length - outer));
}

}  // namespace

Placement fit_on_work_area(const Placement& wanted, Extent minimum, const FrameMargins& frame,
                           const Area& work_area) {
  const std::int64_t frame_width = std::int64_t{frame.left} + frame.right;
  const std::int64_t frame_height = std::int64_t{frame.top} + frame.bottom;
  const std::int64_t width = std::max<std::int64_t>(wanted.inner.width, minimum.width);
  const std::int64_t height = std::max<std::int64_t>(wanted.inner.height, minimum.height);
  const bool fits = width + frame_width <= work_area.width && height + frame_height <= work_area.height;
  if (fits) {
    return {wanted.x, wanted.y, {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}};
  }
  const std::int64_t new_width = fitted_length(wanted.inner.width, minimum.width, frame_width, work_area.width);
  const std::int64_t new_height = fitted_length(wanted.inner.height, minimum.height, frame_height, work_area.height);
  const std::int64_t x = fitted_start(wanted.x, new_width + frame_width, {work_area.x, work_area.width});
  const std::int64_t y = fitted_start(wanted.y, new_height + frame_height, {work_area.y, work_area.height});
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
          {static_cast<std::uint32_t>(new_width), static_cast<std::uint32_t>(new_height)}};
}

std::optional<Refit> refit_on_work_area(const Placement& wanted, Extent minimum, const FrameMargins& frame,
                                        const Area& work_area) {
  const Placement fitted = fit_on_work_area(wanted, minimum, frame, work_area);
  if (fitted == wanted) return std::nullopt;
  return Refit{fitted, {std::min(minimum.width, fitted.inner.width), std::min(minimum.height, fitted.inner.height)}};
}

FrameMargins frame_to_fit(const FrameMargins& reported, double scale_factor) {
  const std::uint32_t rounding = scale_factor == 1.0 ? 0 : 1;
  return {reported.left + rounding, reported.top + rounding, reported.right + rounding, reported.bottom + rounding};
}

FirstPlacementFit::Step FirstPlacementFit::shown(bool placed_by_window_manager, bool frameless) {
  if (placed_by_window_manager) return {std::nullopt, true};
  return {FrameMargins{}, frameless};
}

FirstPlacementFit::Step FirstPlacementFit::frame_check(bool placed_by_window_manager,
                                                       const std::optional<FrameMargins>& frame) {
  if (placed_by_window_manager) return {std::nullopt, true};
  if (frame) return {*frame, true};
  return {std::nullopt, ++checks_ >= kFrameChecks};
}

}  // namespace oru::window_state
