#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "window_state/rules.h"

namespace oru::window_state {
namespace {

constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t UMAX = std::numeric_limits<std::uint32_t>::max();

const Monitor PRIMARY{{0, 0}, {1920, 1080}};
const Monitor LEFT_OF_PRIMARY{{-1280, 0}, {1280, 1024}};

struct TouchCase {
  const char* name;
  PhysicalPosition corner;
  PhysicalSize size;
  Monitor monitor;
  bool touches;
};

TEST(MonitorTest, CornerInsideTheMonitor) {
  const std::vector<TouchCase> cases = {
      {"inside", {100, 100}, {800, 600}, PRIMARY, true},
      {"top-left corner on the left and top edges", {0, 0}, {10, 10}, PRIMARY, true},
      {"far corner on the left and top edges", {-10, -10}, {10, 10}, PRIMARY, true},
      {"only the far corner inside", {-100, -100}, {101, 101}, PRIMARY, true},
      {"last pixel column and row", {1919, 1079}, {500, 500}, PRIMARY, true},
      {"starts on the right edge", {1920, 0}, {10, 10}, PRIMARY, false},
      {"starts on the bottom edge", {0, 1080}, {10, 10}, PRIMARY, false},
      {"far corner on the right and bottom edges", {1900, 1000}, {20, 80}, PRIMARY, true},
      {"far corner exactly on the right edge, near corner left of it", {-100, 10}, {2020, 10}, PRIMARY, false},
      {"far corner exactly on the bottom edge, near corner above", {10, -100}, {10, 1180}, PRIMARY, false},
      {"covers the monitor without a corner on it", {-10, -10}, {2000, 2000}, PRIMARY, false},
      {"entirely right of it", {5000, 5000}, {800, 600}, PRIMARY, false},
      {"monitor at negative coordinates, its left edge", {-1280, 0}, {10, 10}, LEFT_OF_PRIMARY, true},
      {"monitor at negative coordinates, its right edge", {0, 0}, {10, 10}, LEFT_OF_PRIMARY, false},
      {"empty monitor", {0, 0}, {10, 10}, {{0, 0}, {0, 0}}, false},
      {"far corner wraps onto a monitor at the minimum", {MAX - 9, 0}, {20, 20}, {{MIN, 0}, {100, 100}}, true},
      {"far row wraps onto a monitor at the minimum", {0, MAX}, {20, 2}, {{0, MIN}, {100, 100}}, true},
      {"huge width wraps back onto the monitor", {3000, 10}, {UMAX - 1999, 10}, PRIMARY, true},
      {"huge width wraps to just right of the monitor", {3000, 10}, {UMAX - 999, 10}, PRIMARY, false},
      {"monitor whose right edge wraps holds no column", {MAX - 3, 0}, {1, 1}, {{MAX - 5, 0}, {10, 10}}, false},
      {"monitor whose bottom edge wraps holds no row", {0, MAX - 3}, {1, 1}, {{0, MAX - 5}, {10, 10}}, false},
      {"monitor ending at the maximum: its last pixel", {MAX - 1, MAX - 1}, {0, 0}, {{MAX - 5, MAX - 5}, {5, 5}}, true},
      {"monitor ending at the maximum: the maximum is past it", {MAX, MAX}, {0, 0}, {{MAX - 5, MAX - 5}, {5, 5}}, false},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rect_touches_monitor(c.corner, c.size, c.monitor), c.touches);
  }
}

}  // namespace
}  // namespace oru::window_state
