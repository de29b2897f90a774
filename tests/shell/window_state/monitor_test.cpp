/*
 * Pins down when a window rectangle counts as being on a monitor. A corner of it must lie on the
 * monitor, whose left and top edges belong to it and whose right and bottom edges do not, so a
 * rectangle that covers the whole screen with its corners outside does not count. Coordinates near
 * the 32-bit limits wrap around, and the table fixes those results too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "window_state/rules.h"

namespace oru::window_state {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kUnsignedMax = std::numeric_limits<std::uint32_t>::max();

// The two monitors meet without sharing a pixel: the left one ends at column -1 and the primary
// starts at column 0.
const Monitor kPrimary{{0, 0}, {1920, 1080}};
const Monitor kLeftOfPrimary{{-1280, 0}, {1280, 1024}};

struct TouchCase {
  const char* name;
  PhysicalPosition corner;
  PhysicalSize size;
  Monitor monitor;
  bool touches;
};

// The far corner is the near corner plus the size, modulo 2^32: 3000 + (2^32 - 2000) gives column
// 1000, on the primary monitor, while 3000 + (2^32 - 1000) gives 2000, past its last column 1919.
// A monitor's own far edge wraps likewise, which leaves no column or row between its edges.
TEST(MonitorTest, CornerInsideTheMonitor) {
  const std::vector<TouchCase> cases = {
      {"inside", {100, 100}, {800, 600}, kPrimary, true},
      {"top-left corner on the left and top edges", {0, 0}, {10, 10}, kPrimary, true},
      {"far corner on the left and top edges", {-10, -10}, {10, 10}, kPrimary, true},
      {"only the far corner inside", {-100, -100}, {101, 101}, kPrimary, true},
      {"last pixel column and row", {1919, 1079}, {500, 500}, kPrimary, true},
      {"starts on the right edge", {1920, 0}, {10, 10}, kPrimary, false},
      {"starts on the bottom edge", {0, 1080}, {10, 10}, kPrimary, false},
      {"far corner on the right and bottom edges", {1900, 1000}, {20, 80}, kPrimary, true},
      {"far corner exactly on the right edge, near corner left of it", {-100, 10}, {2020, 10}, kPrimary, false},
      {"far corner exactly on the bottom edge, near corner above", {10, -100}, {10, 1180}, kPrimary, false},
      {"covers the monitor without a corner on it", {-10, -10}, {2000, 2000}, kPrimary, false},
      {"entirely right of it", {5000, 5000}, {800, 600}, kPrimary, false},
      {"monitor at negative coordinates, its left edge", {-1280, 0}, {10, 10}, kLeftOfPrimary, true},
      {"monitor at negative coordinates, its right edge", {0, 0}, {10, 10}, kLeftOfPrimary, false},
      {"empty monitor", {0, 0}, {10, 10}, {{0, 0}, {0, 0}}, false},
      {"far corner wraps onto a monitor at the minimum", {kMax - 9, 0}, {20, 20}, {{kMin, 0}, {100, 100}}, true},
      {"far row wraps onto a monitor at the minimum", {0, kMax}, {20, 2}, {{0, kMin}, {100, 100}}, true},
      {"huge width wraps back onto the monitor", {3000, 10}, {kUnsignedMax - 1999, 10}, kPrimary, true},
      {"huge width wraps to just right of the monitor", {3000, 10}, {kUnsignedMax - 999, 10}, kPrimary, false},
      {"monitor whose right edge wraps holds no column", {kMax - 3, 0}, {1, 1}, {{kMax - 5, 0}, {10, 10}}, false},
      {"monitor whose bottom edge wraps holds no row", {0, kMax - 3}, {1, 1}, {{0, kMax - 5}, {10, 10}}, false},
      {"monitor ending at the maximum: its last pixel", {kMax - 1, kMax - 1}, {0, 0}, {{kMax - 5, kMax - 5}, {5, 5}}, true},
      {"monitor ending at the maximum: the maximum is past it", {kMax, kMax}, {0, 0}, {{kMax - 5, kMax - 5}, {5, 5}}, false},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rect_touches_monitor(c.corner, c.size, c.monitor), c.touches);
  }
}

}  // namespace
}  // namespace oru::window_state
