#pragma once
// Qt's logical (device-independent) pixels and the physical ones that the window operations and
// the state file use. Qt scales each screen's coordinates about the screen's top-left corner,
// whose coordinates are the same in both systems; a window's points are scaled with its screen.
#include <cstdint>
#include <optional>
#include <span>

#include "window_state/fit.h"

namespace oru::window_state {

struct Screen {
  Point corner;   // the same in both systems
  Extent size;    // in logical pixels
  double scale = 1;  // physical pixels per logical one
  friend bool operator==(const Screen&, const Screen&) = default;
};

// Lengths, rounded to the nearest pixel (halves away from zero).
std::int32_t to_physical(std::int64_t logical, double scale);
std::int32_t to_logical(std::int64_t physical, double scale);
Extent to_physical(Extent logical, double scale);

// A logical point in physical coordinates about `screen`'s corner; none: as it is.
Point to_physical(Point logical, const std::optional<Screen>& screen);
// The screen that shows a physical point, the first of `screens` that does (a screen holds its
// corner, not its far edges); none when the point is on none of them.
std::optional<Screen> screen_showing(Point physical, std::span<const Screen> screens);
// A physical point in the logical coordinates of the screen that shows it, or else of `fallback`
// (Qt, too, picks a window's screen by where the window is placed); none either: as it is.
Point to_logical(Point physical, std::span<const Screen> screens, const std::optional<Screen>& fallback);

}  // namespace oru::window_state
