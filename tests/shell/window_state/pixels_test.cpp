/*
 * Checks the conversion between logical and physical pixels across screens with different scale
 * factors. Lengths are multiplied or divided by the factor and rounded, while points scale by
 * their offset from a screen's corner, which has the same coordinates in both systems. Towards
 * physical pixels the caller names the screen; on the way back screen_showing looks for the one
 * whose physical area holds the point, and a fallback serves points on none. The last test joins
 * both directions.
 */
#include "window_state/pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace oru::window_state {

void PrintTo(const Point& p, std::ostream* os) { *os << p.x << "," << p.y; }

namespace {

// Two screens side by side as Qt reports them: on the left one, 1920 x 1080 physical pixels at a
// scale of 1.5, left of the origin; on the right one, the primary, 1920 x 1080 at 1.
const Screen kLeft{{-1920, 0}, {1280, 720}, 1.5};
const Screen kRight{{0, 0}, {1920, 1080}, 1};
// A screen below the left one, at 1.25 (2400 x 1350 physical pixels).
const Screen kBelow{{-1920, 1080}, {1920, 1080}, 1.25};
// In physical pixels the three areas do not overlap, so a point is on at most one: kLeft covers
// columns -1920 to -1, kRight starts at 0, and kBelow starts at row 1080. In logical pixels kLeft
// already ends at column -641, which leaves a gap before kRight.
const std::vector<Screen> kScreens{kLeft, kRight, kBelow};

struct LengthCase {
  const char* name;
  std::int64_t length;
  double scale;
  std::int32_t physical;  // to_physical(length)
  std::int32_t logical;   // to_logical(length)
};

TEST(Pixels, LengthsRoundToTheNearestPixel) {
  const LengthCase cases[] = {
      {"scale 1", 1280, 1, 1280, 1280},
      {"scale 1.25", 1280, 1.25, 1600, 1024},
      {"scale 1.25, a fraction", 101, 1.25, 126, 81},
      {"scale 1.5, a half rounds away from zero", 3, 1.5, 5, 2},
      {"scale 1.5, negative", -3, 1.5, -5, -2},
      {"scale 2", 1001, 2, 2002, 501},
      {"scale 2, negative half", -1, 2, -2, -1},
      {"zero", 0, 1.5, 0, 0},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(to_physical(c.length, c.scale), c.physical) << c.name;
    EXPECT_EQ(to_logical(c.length, c.scale), c.logical) << c.name;
  }
  EXPECT_EQ(to_physical(Extent{1280, 720}, 1.5), (Extent{1920, 1080}));
  // 1366 x 1.25 is 1707.5, so extents round a half upwards just as lengths do.
  EXPECT_EQ(to_physical(Extent{1366, 768}, 1.25), (Extent{1708, 960}));
}

struct PointCase {
  const char* name;
  Point point;
  std::optional<Screen> screen;
  Point converted;
};

TEST(Pixels, LogicalPointsScaleAboutTheirScreensCorner) {
  const PointCase cases[] = {
      {"scale 1", {100, 200}, kRight, {100, 200}},
      {"scale 1.5, left of the origin", {-1820, 50}, kLeft, {-1770, 75}},
      {"the corner itself", {-1920, 0}, kLeft, {-1920, 0}},
      {"scale 1.25, below", {-1520, 1180}, kBelow, {-1420, 1205}},
      {"scale 2", {30, 40}, Screen{{10, 20}, {800, 600}, 2}, {50, 60}},
      {"a point off its screen scales about the same corner", {-2020, -100}, kLeft, {-2070, -150}},
      {"no screen: as it is", {-1820, 50}, std::nullopt, {-1820, 50}},
  };
  // For -1820,50 on kLeft the offset from the corner is 100,50, which becomes 150,75 at 1.5 and
  // gives -1770,75.
  for (const PointCase& c : cases) EXPECT_EQ(to_physical(c.point, c.screen), c.converted) << c.name;
}

struct ShownCase {
  const char* name;
  Point physical;
  std::optional<Screen> fallback;
  std::optional<Screen> showing;  // screen_showing
  Point logical;                  // to_logical
};

TEST(Pixels, PhysicalPointsTakeTheScreenThatShowsThem) {
  const ShownCase cases[] = {
      {"on the primary", {100, 100}, kRight, kRight, {100, 100}},
      {"on the left one at 1.5", {-1770, 75}, kRight, kLeft, {-1820, 50}},
      {"the left one's last pixel", {-1, 1079}, kRight, kLeft, {-1921 + 1280, 719}},
      {"the origin is the primary's, not the left one's far edge", {0, 0}, kLeft, kRight, {0, 0}},
      {"below the left one at 1.25", {-1420, 1205}, kRight, kBelow, {-1520, 1180}},
      {"the below one's far corner is off it", {-1920 + 2400, 1080 + 1350}, std::nullopt, std::nullopt,
       {-1920 + 2400, 1080 + 1350}},
      {"on no screen: the fallback's coordinates", {5000, 2000}, kLeft, std::nullopt, {-1920 + 4613, 1333}},
      {"on no screen, a fallback at 1", {5000, 2000}, kRight, std::nullopt, {5000, 2000}},
      {"on no screen and no fallback: as it is", {-5000, -5000}, std::nullopt, std::nullopt, {-5000, -5000}},
  };
  for (const ShownCase& c : cases) {
    // The fallback takes no part in this lookup. It matters only to to_logical below: 5000 is 6920
    // from kLeft's corner, and 6920 / 1.5 rounds to 4613.
    EXPECT_EQ(screen_showing(c.physical, kScreens), c.showing) << c.name;
    EXPECT_EQ(to_logical(c.physical, kScreens, c.fallback), c.logical) << c.name;
  }
  EXPECT_EQ(to_logical({-1770, 75}, {}, std::nullopt), (Point{-1770, 75})) << "no screens at all";
}

TEST(Pixels, EveryLogicalPointOfAScreenComesBackFromPhysical) {
  for (const Screen& screen : kScreens)
    for (std::int32_t dx = 0; dx < static_cast<std::int32_t>(screen.size.width); dx += 7) {
      // The remainder keeps the row on the screen when dx exceeds its height. The round trip is
      // exact because the scales are at least 1: rounding loses at most half a physical pixel, 0.4
      // of a logical one at 1.25, which rounds back.
      const Point logical{screen.corner.x + dx, screen.corner.y + dx % static_cast<std::int32_t>(screen.size.height)};
      EXPECT_EQ(to_logical(to_physical(logical, screen), kScreens, std::nullopt), logical) << screen.scale;
    }
}

}  // namespace
}  // namespace oru::window_state
