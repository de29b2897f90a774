/*
 * Checks how a wanted window place and size are fitted to a monitor's work area once the frame is
 * added around the inner size. One table of cases runs through `fit_on_work_area`, and each result
 * is compared whole, so a wrong place and a wrong size are both caught. Width with column and
 * height with row are worked out apart: a window that is too tall keeps its column, and one that
 * is too wide keeps its row.
 */
#include "window_state/fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

namespace oru::window_state {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Placement`, outside the unnamed one.
void PrintTo(const Placement& p, std::ostream* os) {
  *os << p.inner.width << "x" << p.inner.height << " at " << p.x << "," << p.y;
}

namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

// A 1920 x 1080 screen with a 40-pixel panel at the top, and openbox's frame.
const Area kWorkArea{0, 40, 1920, 1040};
// The sides take 1 + 1 columns and the top and bottom 22 + 4 rows, so the largest inner size on
// `kWorkArea` is 1918 x 1014.
const FrameMargins kFrame{1, 22, 1, 4};
const FrameMargins kNoFrame{};
const Extent kMinimum{1024, 640};
// At a scale factor of 1.5 on that screen without a panel, in device-independent pixels.
const Area kScaledScreen{0, 0, 1280, 720};

// Rows fill the members by position; the four inputs stand in the argument order of
// `fit_on_work_area`.
struct FitCase {
  const char* name;
  Placement wanted;
  Extent minimum;
  FrameMargins frame;
  Area work_area;
  Placement fitted;
};

// A window whose size fits stays put even when partly off the area; an axis that has to shrink is
// also moved onto it. For 1280 x 1200 at 300,-40 the height becomes 1040 - 26 = 1014 and the row
// 40, while column 300 stays. A frame that leaves no room gives one pixel, not zero: 1920 - 2000
// columns ends as a width of 1.
TEST(FitOnWorkArea, ShrinksWhatDoesNotFitAndPutsTheTitleBarOnTheArea) {
  const std::vector<FitCase> cases = {
      {"fits: unchanged", {320, 180, {1280, 800}}, kMinimum, kFrame, kWorkArea, {320, 180, {1280, 800}}},
      {"fits exactly with its frame", {0, 40, {1918, 1014}}, kMinimum, kFrame, kWorkArea, {0, 40, {1918, 1014}}},
      {"fits, partly off the area: left where it is", {-300, -10, {1280, 800}}, kMinimum, kFrame, kWorkArea,
       {-300, -10, {1280, 800}}},
      {"one pixel too tall: shrunk by it, moved onto the area", {0, 40, {1918, 1015}}, kMinimum, kFrame, kWorkArea,
       {0, 40, {1918, 1014}}},
      {"too tall only: the height shrinks, the width and the column stay", {300, -40, {1280, 1200}}, kMinimum, kFrame,
       kWorkArea, {300, 40, {1280, 1014}}},
      {"too wide only: the title bar's row stays", {-200, 100, {2500, 700}}, kMinimum, kFrame, kWorkArea,
       {0, 100, {1918, 700}}},
      {"too tall and off the bottom: moved up so the bottom edge is on the area", {10, 900, {1280, 1100}}, kMinimum,
       kFrame, kWorkArea, {10, 40, {1280, 1014}}},
      {"too wide and off the right: moved left as little as needed", {1000, 50, {2000, 700}}, kMinimum, kFrame,
       kWorkArea, {0, 50, {1918, 700}}},
      {"configured 1280 x 800 centred at scale 1.5: the title bar above the screen", {0, -40, {1280, 800}}, kMinimum,
       {1, 15, 1, 3}, kScaledScreen, {0, 0, {1278, 702}}},
      {"65536 x 65536 from the file", {100, 100, {65536, 65536}}, kMinimum, kNoFrame, kWorkArea,
       {0, 40, {1920, 1040}}},
      {"a width of a thousand million", {0, 40, {1000000000, 700}}, kMinimum, kFrame, kWorkArea,
       {0, 40, {1918, 700}}},
      {"the largest size: no sum wraps", {0, 0, {kMaxU32, kMaxU32}}, {kMaxU32, kMaxU32}, {kMaxU32, kMaxU32, kMaxU32, kMaxU32},
       kWorkArea, {0, 40, {1, 1}}},
      {"even the minimum does not fit: the whole work area", {0, 0, {1400, 900}}, {1400, 900}, kFrame,
       {0, 0, 1280, 720}, {0, 0, {1278, 694}}},
      {"below the minimum: raised to it", {100, 100, {300, 200}}, kMinimum, kFrame, kWorkArea,
       {100, 100, {1024, 640}}},
      {"below the minimum, and the minimum too tall: the width raised, the height the area's",
       {100, 100, {300, 200}}, {1024, 2000}, kFrame, kWorkArea, {100, 40, {1024, 1014}}},
      {"a work area at negative coordinates", {-1500, 0, {1600, 1300}}, kMinimum, kFrame, {-1280, 0, 1280, 1024},
       {-1280, 0, {1278, 998}}},
      {"far off at the smallest coordinates", {kMin32, kMin32, {4000, 4000}}, kMinimum, kFrame, kWorkArea,
       {0, 40, {1918, 1014}}},
      {"a frame wider than the area: one pixel, at the area's corner", {50, 50, {800, 600}}, {0, 0},
       {1000, 10, 1000, 10}, kWorkArea, {0, 50, {1, 600}}},
      {"an empty work area", {50, 50, {800, 600}}, {0, 0}, kFrame, {0, 0, 0, 0}, {0, 0, {1, 1}}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_on_work_area(c.wanted, c.minimum, c.frame, c.work_area), c.fitted);
  }
}

}  // namespace
}  // namespace oru::window_state
