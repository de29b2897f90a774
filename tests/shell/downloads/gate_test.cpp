/*
 * Feeds DownloadGate scripted requests, ends and player's acts, and checks the admission each
 * request gets. The parameterized test plays a case's steps in order against one fresh gate, so an
 * admission depends on the steps before it. Time comes from the numbers in the steps; nothing
 * sleeps. Longer scripts are put together with ended_quickly and joined.
 */
#include <gtest/gtest.h>

#include "downloads/gate.h"

namespace oru::downloads {
namespace {

// One step: a request for `address` at `at_ms` by `by` and its admission; "end <address>" for the
// end of a running download; "act" for a click or key of the player's at `at_ms`.
struct Step {
  std::string address;
  std::int64_t at_ms;
  // Compared for requests only; "end" and "act" steps leave it at its default.
  Admission expected = Admission::Start;
  Initiator by = Initiator::Site;
};

struct GateCase {
  // Becomes the test's name, so letters, digits and underscores only, and unique in the table.
  std::string what;
  std::vector<Step> steps;
};

class Gate : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gate, AdmitsAsExpected) {
  DownloadGate gate;
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    if (step.address.starts_with("end ")) {
      // Cuts the four characters of "end ": "end a" finishes "a". The step's time is not used.
      gate.finished(step.address.substr(4));
    } else if (step.address == "act") {
      gate.player_acted(step.at_ms);
    } else {
      EXPECT_EQ(gate.admit(step.address, step.by, step.at_ms), step.expected) << "step " << i << ": " << step.address;
    }
  }
}

// `count` downloads of the site, each ended at once, one every `every_ms` from `from_ms`; the
// first `admitted` of them start, the rest get `then`.
std::vector<Step> ended_quickly(int count, std::int64_t from_ms, std::int64_t every_ms = 1, int admitted = -1,
                                Admission then = Admission::Start, Initiator by = Initiator::Site) {
  // With `admitted` at -1 all of them start. Only started ones get an "end" step, since a refused
  // download never ran. For example, count 12, from 0, every 1'000, admitted 10: those at 0 to
  // 9'000 start and end, those at 10'000 and 11'000 are expected to get `then`.
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    // The start time in the address keeps two batches of one script apart: "blob:0/0" and
    // "blob:70000/0".
    const std::string address = "blob:" + std::to_string(from_ms) + "/" + std::to_string(i);
    const bool starts = admitted < 0 || i < admitted;
    steps.push_back({address, from_ms + i * every_ms, starts ? Admission::Start : then, by});
    if (starts) steps.push_back({"end " + address, 0});
  }
  return steps;
}

std::vector<Step> joined(std::vector<Step> a, const std::vector<Step>& b) {
  // The steps of `b` follow those of `a` unsorted, so the caller has to pass the earlier part
  // first.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A frame's request needs an act, and each act backs one. An act at 7'000 still backs a request at
// 12'000, exactly five seconds later; one at 1'000 no longer backs 6'001.
constexpr auto Frame = Initiator::OtherOrigin;
constexpr auto Player = Initiator::Player;

// Ten starts at 0 to 9 ms fill the ten-second window: 9'999 is refused, while at 10'000 the start
// at 0 has left it, and one more leaves at 10'001 and at 10'002. The refusal at 10'003 comes from
// x, y and z still running. At one start a second the window has room again for the eleventh, so
// there the count without the player refuses. Where both limits are reached, TooManyRecently is
// the expected answer.
INSTANTIATE_TEST_SUITE_P(Table, Gate, ::testing::Values(
    GateCase{"one", {{"a", 0}}},
    GateCase{"same_address_waits_for_the_first",
             {{"a", 0}, {"a", 1, Admission::SameAddressRunning}, {"end a", 0}, {"a", 2}}},
    GateCase{"at_most_three_at_once",
             {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3, Admission::TooManyRunning}, {"end b", 0}, {"d", 4},
              {"e", 5, Admission::TooManyRunning}}},
    GateCase{"a_burst_of_quick_ones_is_cut_after_ten",
             joined(ended_quickly(10, 0), {{"x", 20, Admission::TooManyRecently}, {"y", 9'999, Admission::TooManyRecently}})},
    GateCase{"a_burst_backed_by_the_player_is_cut_after_ten_too",
             joined(joined({{"act", 0}}, ended_quickly(10, 0)), {{"x", 20, Admission::TooManyRecently}})},
    GateCase{"the_window_slides_for_the_players_downloads",
             joined(joined({{"act", 0}}, ended_quickly(10, 0)),
                    {{"act", 10'000}, {"x", 10'000}, {"y", 10'001}, {"z", 10'002}, {"w", 10'003, Admission::TooManyRunning}})},
    // A page that saves a file every second without the player: ten, then none for good.
    GateCase{"one_a_second_for_ever_stops_after_ten",
             ended_quickly(120, 0, 1'000, 10, Admission::TooManyWithoutPlayer)},
    GateCase{"the_player_acting_lets_ten_more_follow",
             joined(joined(ended_quickly(12, 0, 1'000, 10, Admission::TooManyWithoutPlayer), {{"act", 60'000}}),
                    ended_quickly(12, 70'000, 1'000, 10, Admission::TooManyWithoutPlayer))},
    GateCase{"downloads_within_the_gesture_are_not_counted_as_without_the_player",
             joined(joined({{"act", 0}}, ended_quickly(5, 0, 1'000)), ended_quickly(12, 20'000, 1'000, 10, Admission::TooManyWithoutPlayer))},
    GateCase{"refusals_do_not_count",
             {{"a", 0}, {"a", 1, Admission::SameAddressRunning}, {"a", 2, Admission::SameAddressRunning}, {"b", 3}, {"c", 4}}},
    GateCase{"ending_an_unknown_address_changes_nothing",
             {{"a", 0}, {"b", 1}, {"c", 2}, {"end z", 0}, {"d", 3, Admission::TooManyRunning}}},
    GateCase{"a_frame_of_another_origin_without_the_player",
             {{"f", 0, Admission::NoGesture, Frame}, {"g", 60'000, Admission::NoGesture, Frame}}},
    GateCase{"a_frame_of_another_origin_gets_one_per_act",
             {{"act", 1'000}, {"f", 1'200, Admission::Start, Frame}, {"g", 1'300, Admission::NoGesture, Frame},
              {"act", 2'000}, {"g", 2'100, Admission::Start, Frame}}},
    GateCase{"an_act_counts_for_five_seconds",
             {{"act", 1'000}, {"f", 6'001, Admission::NoGesture, Frame}, {"act", 7'000}, {"f", 12'000, Admission::Start, Frame}}},
    GateCase{"a_frames_refusals_leave_the_site_alone",
             {{"f", 0, Admission::NoGesture, Frame}, {"a", 1}, {"f", 2, Admission::NoGesture, Frame}, {"b", 3}}},
    GateCase{"the_players_retry_is_never_without_the_player",
             joined(ended_quickly(10, 0, 1'000), {{"a", 20'000, Admission::TooManyWithoutPlayer}, {"r", 20'001, Admission::Start, Player}}),
    },
    GateCase{"the_players_retry_keeps_the_other_bounds",
             {{"a", 0}, {"a", 1, Admission::SameAddressRunning, Player}, {"b", 2}, {"c", 3}, {"d", 4, Admission::TooManyRunning, Player}}}),
    [](const auto& info) { return info.param.what; });

}  // namespace
}  // namespace oru::downloads
