#pragma once
// Where a window may stand on its screen: the rule that keeps a window's first placement (the
// configured one, or one restored from the state file) on the work area of its monitor.
#include <cstdint>
#include <optional>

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
  friend bool operator==(const FrameMargins&, const FrameMargins&) = default;
};

// A window whose inner size is below `minimum` gets the minimum. A window that then fits the work
// area with its frame keeps its place, even partly off the area. Otherwise each dimension that
// does not fit is shrunk to the room the work area leaves (the whole area, also when even the
// minimum does not fit), and the window is moved, by as little as needed, so that all of it,
// title bar included, lies on the work area.
Placement fit_on_work_area(const Placement& wanted, Extent minimum, const FrameMargins& frame,
                           const Area& work_area);

// What the window is to become when fitted: its placement, and the minimum size it keeps. Where
// even the minimum does not fit, the minimum is lowered to the fitted size, so that the window
// takes the whole work area.
struct Refit {
  Placement placement;
  Extent minimum;
  friend bool operator==(const Refit&, const Refit&) = default;
};
// None when the window fits as it is.
std::optional<Refit> refit_on_work_area(const Placement& wanted, Extent minimum, const FrameMargins& frame,
                                        const Area& work_area);

// The frame to fit with, from the one the window system reports in whole device-independent
// pixels: at a scale factor other than 1 each side may be up to half a pixel thicker than that.
FrameMargins frame_to_fit(const FrameMargins& reported, double scale_factor);

// A window's first placement fits its screen: it is fitted without its frame when it is first
// shown, and once more, with the frame, as soon as the window manager's frame is known; then it
// is the user's. Nothing tells when the frame becomes known (the window manager framing a window
// in place moves nothing), so the window shell looks a few times a second, kFrameChecks times at
// most.
class FirstPlacementFit {
 public:
  static constexpr int kFrameChecks = 100;
  static constexpr int kFrameCheckIntervalMs = 50;  // five seconds in all; a window manager frames far sooner

  struct Step {
    std::optional<FrameMargins> fit_with;  // fit now, with this frame
    bool done = false;                     // else look for the frame again after the interval
    friend bool operator==(const Step&, const Step&) = default;
  };
  // The window is shown. A maximised, full-screen or minimised window's geometry is the window
  // manager's; a frameless window's size without a frame is the whole of it.
  Step shown(bool placed_by_window_manager, bool frameless);
  // A look for the frame: the one known now, if any.
  Step frame_check(bool placed_by_window_manager, const std::optional<FrameMargins>& frame);

 private:
  int checks_ = 0;
};

}  // namespace oru::window_state
