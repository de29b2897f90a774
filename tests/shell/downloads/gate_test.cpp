/*
 * Plays scripted requests and endings against DownloadGate and checks each admission. The rows pin
 * three limits: one running download per address, three running at once, and ten starts within ten
 * seconds. The time is passed in with each request, so the window is tested without waiting.
 */
#include <gtest/gtest.h>

#include "downloads/gate.h"

namespace oru::downloads {
namespace {

// One step: a request for `address` at `at_ms` and its admission, or (address prefixed "end ")
// the end of a running download.
struct Step {
  std::string address;
  std::int64_t at_ms;
  // Rows name an admission only where a refusal is expected.
  Admission expected = Admission::Start;
};

struct GateCase {
  // Used unchanged as the test's name, so it may hold only letters, digits and underscores and
  // must be unique.
  std::string what;
  std::vector<Step> steps;
};

class Gate : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gate, AdmitsAsExpected) {
  // Each row starts with an empty gate; within a row, every step depends on those before it.
  DownloadGate gate;
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    if (step.address.starts_with("end ")) {
      gate.finished(step.address.substr(4));
      continue;
    }
    EXPECT_EQ(gate.admit(step.address, step.at_ms), step.expected) << "step " << i << ": " << step.address;
  }
}

// Each download ends before the next begins and has its own address, so only the count of recent
// starts can refuse what follows.
std::vector<Step> ended_quickly(int count, std::int64_t from_ms) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    const std::string address = "blob:" + std::to_string(from_ms) + "/" + std::to_string(i);
    steps.push_back({address, from_ms + i});
    steps.push_back({"end " + address, 0});
  }
  return steps;
}

std::vector<Step> joined(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In the_window_slides the ten starts lie at 0 to 9 ms. At 9,999 all ten still count, at 10,000
// the first drops out and x is admitted, then y and z likewise. At 10,003 w is refused because x,
// y and z are still running.
INSTANTIATE_TEST_SUITE_P(Table, Gate, ::testing::Values(
    GateCase{"one", {{"a", 0}}},
    GateCase{"same_address_waits_for_the_first",
             {{"a", 0}, {"a", 1, Admission::SameAddressRunning}, {"end a", 0}, {"a", 2}}},
    GateCase{"at_most_three_at_once",
             {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3, Admission::TooManyRunning}, {"end b", 0}, {"d", 4},
              {"e", 5, Admission::TooManyRunning}}},
    GateCase{"a_burst_of_quick_ones_is_cut_after_ten",
             joined(ended_quickly(10, 0), {{"x", 20, Admission::TooManyRecently}, {"y", 9'999, Admission::TooManyRecently}})},
    GateCase{"the_window_slides", joined(ended_quickly(10, 0), {{"x", 10'000}, {"y", 10'001}, {"z", 10'002}, {"w", 10'003, Admission::TooManyRunning}})},
    GateCase{"refusals_do_not_count",
             {{"a", 0}, {"a", 1, Admission::SameAddressRunning}, {"a", 2, Admission::SameAddressRunning}, {"b", 3}, {"c", 4}}},
    GateCase{"ending_an_unknown_address_changes_nothing",
             {{"a", 0}, {"b", 1}, {"c", 2}, {"end z", 0}, {"d", 3, Admission::TooManyRunning}}}),
    [](const auto& info) { return info.param.what; });

}  // namespace
}  // namespace oru::downloads
