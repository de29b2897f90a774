#pragma once
// Where a window may stand on its screen: the rule that keeps a window's first placement (the
// configured one, or one restored from the state file) on the work area of its monitor.
#include <cstdint>

namespace oru::window_state {

// All in one unit that the caller chooses: the keeper uses physical pixels, the window shell
// Qt's device-independent ones.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Extent {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

struct Area {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Area&, const Area&) = default;
};

// A window's frame: the top-left corner of the frame (x, y) and the inner size (without it).
struct Placement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  Extent inner;
  friend bool operator==(const Placement&, const Placement&) = default;
};

struct FrameMargins {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t right = 0;
  std::uint32_t bottom = 0;
};

// A window whose inner size is below `minimum` gets the minimum. A window that then fits the work
// area with its frame keeps its place, even partly off the area. Otherwise each dimension that
// does not fit is shrunk to the room the work area leaves (the whole area, also when even the
// minimum does not fit), and the window is moved, by as little as needed, so that all of it,
// title bar included, lies on the work area.
Placement fit_on_work_area(const Placement& wanted, Extent minimum, const FrameMargins& frame,
                           const Area& work_area);

}  // namespace oru::window_state
