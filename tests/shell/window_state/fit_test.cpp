/*
 * Checks how a window and its frame are made to fit a monitor's work area, and at which moments a
 * newly shown window is fitted. A Placement's x and y are the frame's outer corner while its size
 * excludes the frame, so the expected sizes are the area less the margins. fit_on_work_area
 * computes the placement, and refit_on_work_area gives it together with a minimum, or nothing when
 * the window already fits. FirstPlacementFit decides the timing: shown comes first, then
 * frame_check is repeated until a step says it is done.
 */
#include "window_state/fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

namespace oru::window_state {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of the types they print. Moved into the unnamed namespace below, they would not be
// found.
void PrintTo(const Placement& p, std::ostream* os) {
  *os << p.inner.width << "x" << p.inner.height << " at " << p.x << "," << p.y;
}
void PrintTo(const Refit& r, std::ostream* os) {
  PrintTo(r.placement, os);
  *os << ", minimum " << r.minimum.width << "x" << r.minimum.height;
}
void PrintTo(const FrameMargins& f, std::ostream* os) {
  *os << "frame " << f.left << "," << f.top << "," << f.right << "," << f.bottom;
}
void PrintTo(const FirstPlacementFit::Step& s, std::ostream* os) {
  // Both parts are independent: a step may ask for a fit and still wait, ask for one and be done,
  // or finish without one.
  if (s.fit_with) {
    *os << "fit with ";
    PrintTo(*s.fit_with, os);
    *os << ", ";
  }
  *os << (s.done ? "done" : "wait");
}

namespace {

// These extremes expose 32-bit arithmetic: two margins of kMaxU32 would add up to kMaxU32 - 1
// after wrapping, and subtracting one from kMin32 overflows.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

// A 1920 x 1080 screen with a 40-pixel panel at the top, and openbox's frame.
const Area kWorkArea{0, 40, 1920, 1040};
// The order is left, top, right, bottom. This frame takes 1 + 1 = 2 pixels of width and 22 + 4 =
// 26 of height, so the largest inner size on kWorkArea is 1918 x 1014, the figure that recurs in
// the tables.
const FrameMargins kFrame{1, 22, 1, 4};
const FrameMargins kNoFrame{};
const Extent kMinimum{1024, 640};
// At a scale factor of 1.5 on that screen without a panel, in device-independent pixels.
const Area kScaledScreen{0, 0, 1280, 720};

struct FitCase {
  const char* name;
  Placement wanted;
  Extent minimum;
  FrameMargins frame;
  Area work_area;
  Placement fitted;
};

// A window whose size fits is not moved, even when it lies partly off the area. Once a dimension
// has to shrink, the place is brought onto the area too, by the smallest shift. A size below the
// minimum is raised to it, but the area wins over the minimum, and a size never drops below one
// pixel, even on an empty area.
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
  // In the scale 1.5 row the frame is kFrame divided by 1.5 and rounded, so 1280 - 2 = 1278 and
  // 720 - 18 = 702 remain for the inner size.
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_on_work_area(c.wanted, c.minimum, c.frame, c.work_area), c.fitted);
  }
}

TEST(RefitOnWorkArea, GivesThePlacementAndTheMinimumToCarryOut) {
  // For the window wanted at 3500,1000 the height shrinks to 1400 - 26 = 1374. Its width already
  // fits, but x is still corrected: the right edge is 1920 + 2560 = 4480, and 4480 - 1602 = 2878.
  const Area kSecondMonitor{1920, 0, 2560, 1400};
  const struct {
    const char* name;
    Placement wanted;
    Extent minimum;
    Area work_area;
    std::optional<Refit> refit;
  } cases[] = {
      {"fits: nothing to do", {320, 180, {1280, 800}}, kMinimum, kWorkArea, std::nullopt},
      {"partly off-screen but fitting: left to the user", {1500, 600, {1280, 800}}, kMinimum, kWorkArea, std::nullopt},
      {"larger than the area: shrunk, the minimum kept", {0, 0, {2500, 1600}}, kMinimum, kWorkArea,
       Refit{{0, 40, {1918, 1014}}, kMinimum}},
      {"even the minimum does not fit: the minimum comes down to the area", {0, 0, {1400, 900}}, {1400, 900},
       {0, 0, 1280, 720}, Refit{{0, 0, {1278, 694}}, {1278, 694}}},
      {"on a second monitor, too tall for it and off its right: shrunk, and moved onto that monitor",
       {3500, 1000, {1600, 1500}}, kMinimum, kSecondMonitor, Refit{{2878, 0, {1600, 1374}}, kMinimum}},
      {"a size from the file too large for the second monitor", {1920, 0, {4000, 3000}}, kMinimum, kSecondMonitor,
       Refit{{1920, 0, {2558, 1374}}, kMinimum}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The minimum changes only where the area cannot hold it: 1400 x 900 on 1280 x 720 comes down
    // to 1278 x 694. Otherwise the new placement would be smaller than the minimum given beside
    // it.
    EXPECT_EQ(refit_on_work_area(c.wanted, c.minimum, kFrame, c.work_area), c.refit);
  }
}

TEST(FrameToFit, AddsAPixelASideAtScaleFactorsOtherThanOne) {
  const struct {
    double scale;
    FrameMargins fitted;
  } cases[] = {{1.0, {1, 22, 1, 4}}, {1.25, {2, 23, 2, 5}}, {1.5, {2, 23, 2, 5}}, {2.0, {2, 23, 2, 5}}};
  // The extra pixel does not grow with the factor: 1.25 and 2.0 give the same margins.
  for (const auto& c : cases) EXPECT_EQ(frame_to_fit(kFrame, c.scale), c.fitted) << c.scale;
}

// A showing or a look for the frame, and what follows: "fit <frame's top>" and "done" or "wait".
TEST(FirstPlacementFit, FitsWithoutTheFrameThenOnceWithIt) {
  struct Look {
    bool by_window_manager;
    std::optional<FrameMargins> frame;
    FirstPlacementFit::Step step;
  };
  // Waiting means that frame_check is to be called again later; it asks for no fit by itself.
  const FirstPlacementFit::Step kWait{std::nullopt, false};
  const FirstPlacementFit::Step kDone{std::nullopt, true};
  const struct {
    const char* name;
    bool maximised_when_shown;
    bool frameless;
    FirstPlacementFit::Step on_show;
    std::vector<Look> looks;
  } cases[] = {
      {"a framed window: without the frame, then with it once it is known", false, false, {FrameMargins{}, false},
       {{false, std::nullopt, kWait}, {false, std::nullopt, kWait}, {false, kFrame, {kFrame, true}}}},
      {"a window shown maximised is the window manager's", true, false, kDone, {}},
      {"a frameless window is fitted once", false, true, {FrameMargins{}, true}, {}},
      {"maximised before its frame is known: nothing more", false, false, {FrameMargins{}, false},
       {{false, std::nullopt, kWait}, {true, kFrame, kDone}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FirstPlacementFit fit;
    // Default margins in on_show mean a fit as if there were no frame, which differs from nullopt,
    // no fit at all. A framed window gets the second fit once its margins are known.
    EXPECT_EQ(fit.shown(c.maximised_when_shown, c.frameless), c.on_show);
    for (const Look& look : c.looks) EXPECT_EQ(fit.frame_check(look.by_window_manager, look.frame), look.step);
  }

  // The result is dropped because the table already checks it, but the call is needed to put the
  // object into its waiting state.
  FirstPlacementFit never_framed;
  (void)never_framed.shown(false, false);
  // Counting from 1 makes kFrameChecks - 1 looks that must wait. The look after the loop is number
  // kFrameChecks and ends the waiting without a second fit.
  for (int i = 1; i < FirstPlacementFit::kFrameChecks; ++i)
    ASSERT_EQ(never_framed.frame_check(false, std::nullopt), kWait) << "look " << i;
  EXPECT_EQ(never_framed.frame_check(false, std::nullopt), kDone) << "the window manager never frames it: given up";
}

}  // namespace
}  // namespace oru::window_state
