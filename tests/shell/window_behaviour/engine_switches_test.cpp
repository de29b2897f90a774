/*
 * Compares the complete switch string for the web engine, so the order and the spacing of the
 * switches count as well as their presence. Each row gives the session's own switches, the
 * throttling flag and the way of painting, and engine_switches must join them with the fixed
 * switches.
 */
#include "window_behaviour/engine_switches.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

// Begins with a space because it is appended directly to the fixed switches; without it the first
// switch would run into "--site-per-process".
constexpr const char* kThrottlingOff =
    " --disable-background-timer-throttling --disable-renderer-backgrounding --disable-backgrounding-occluded-windows";

struct Case {
  const char* name;
  EngineSwitchesFor in;
  std::string switches;
};

// The fixed part comes in two pieces with the session's switches between them. Chromium keeps the
// last value of a repeated switch, so a session's "--disable-features=Foo" replaces the spare
// renderer entry, while the switches after it stand.
const Case kCases[] = {
    {"NothingAsked", {}, "--disable-features=SpareRendererForSitePerProcess --log-level=3 --site-per-process"},
    {"SessionSwitchesComeAfterTheSpareAndBeforeTheProgramsOwn",
     {"--use-fake-device-for-media-stream --disable-features=Foo"},
     "--disable-features=SpareRendererForSitePerProcess --use-fake-device-for-media-stream --disable-features=Foo "
     "--log-level=3 --site-per-process"},
    {"AnEmptySessionValueAddsNoSpace", {""},
     "--disable-features=SpareRendererForSitePerProcess --log-level=3 --site-per-process"},
    {"ThrottlingOff", {std::nullopt, true},
     std::string("--disable-features=SpareRendererForSitePerProcess --log-level=3 --site-per-process") + kThrottlingOff},
    {"SoftwarePaintingCompositesWithoutTheGpu", {std::nullopt, false, Painting::Software},
     "--disable-features=SpareRendererForSitePerProcess --log-level=3 --site-per-process --disable-gpu-compositing"},
    {"EverythingAtOnce", {"--v=0", true, Painting::Software},
     std::string("--disable-features=SpareRendererForSitePerProcess --v=0 --log-level=3 --site-per-process") +
         kThrottlingOff + " --disable-gpu-compositing"},
};

class EngineSwitches : public ::testing::TestWithParam<Case> {};

TEST_P(EngineSwitches, FromTheSessionAndTheWindowsNeeds) {
  EXPECT_EQ(engine_switches(GetParam().in), GetParam().switches);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineSwitches, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::window_behaviour
