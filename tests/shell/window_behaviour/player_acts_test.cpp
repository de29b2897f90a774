#include "window_behaviour/player_acts.h"

#include <gtest/gtest.h>

#include <string>

namespace oru::window_behaviour {
namespace {

using std::chrono::milliseconds;
const Clock::time_point kNow = Clock::now();
Clock::time_point ago(int ms) { return kNow - milliseconds(ms); }

struct LockCase {
  const char* name;
  PlayerActs acts;
  LockAnswer answer;
};

using enum LockAnswer;

const LockCase kLockCases[] = {
    {"no_press_since_the_start", {}, Deny},
    {"a_press_on_the_site_just_now", {ago(50), true, std::nullopt}, Allow},
    {"a_press_on_the_site_within_its_lifespan", {ago(4900), true, std::nullopt}, Allow},
    {"a_press_too_long_ago", {ago(5100), true, std::nullopt}, Deny},
    {"a_press_in_a_frame_of_another_origin", {ago(50), false, std::nullopt}, Deny},
    {"a_press_whose_document_has_not_said", {ago(50), std::nullopt, std::nullopt}, WaitForThePress},
    {"an_old_press_whose_document_never_said", {ago(5100), std::nullopt, std::nullopt}, Deny},
    {"escape_after_the_press", {ago(500), true, ago(100)}, Deny},
    {"escape_after_a_press_whose_document_has_not_said", {ago(500), std::nullopt, ago(100)}, Deny},
    {"a_new_press_after_escape", {ago(50), true, ago(100)}, Allow},
    {"a_new_press_after_escape_in_a_frame_of_another_origin", {ago(50), false, ago(100)}, Deny},
};

class PointerLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(PointerLock, FollowsThePlayersPress) {
  EXPECT_EQ(answer_pointer_lock(GetParam().acts, kNow), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Acts, PointerLock, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PrintCase {
  const char* name;
  PrintRequest request;
  PrintState state;
  PlayerActs acts;
  PrintAnswer answer;
};

using PrintAnswer::ShowDialog;
using PrintAnswer::Ignore;
using enum PrintSource;

const PrintCase kPrintCases[] = {
    {"keys", {Keys}, {}, {}, ShowDialog},
    {"keys_soon_after_a_dismissal", {Keys}, {false, ago(100)}, {}, ShowDialog},
    {"keys_while_a_dialog_is_open", {Keys}, {true}, {}, Ignore},
    {"the_sites_page_without_a_press", {Page, true}, {}, {}, ShowDialog},
    {"the_sites_page_while_a_dialog_is_open", {Page, true}, {true}, {}, Ignore},
    {"a_frame_of_another_origin", {Page, false}, {}, {ago(50), true, std::nullopt}, Ignore},
    {"again_soon_after_a_dismissal", {Page, true}, {false, ago(300)}, {}, Ignore},
    {"again_soon_after_a_dismissal_with_an_older_press", {Page, true}, {false, ago(300)}, {ago(1000), true, std::nullopt}, Ignore},
    {"again_after_a_new_press_on_the_site", {Page, true}, {false, ago(300)}, {ago(100), true, std::nullopt}, ShowDialog},
    {"again_after_a_new_press_in_a_frame_of_another_origin", {Page, true}, {false, ago(300)}, {ago(100), false, std::nullopt}, Ignore},
    {"again_after_a_press_whose_document_has_not_said", {Page, true}, {false, ago(300)}, {ago(100), std::nullopt, std::nullopt}, Ignore},
    {"again_once_the_hold_back_is_over", {Page, true}, {false, ago(5000)}, {}, ShowDialog},
};

class Print : public ::testing::TestWithParam<PrintCase> {};

TEST_P(Print, AnswersAsExpected) {
  const PrintCase& c = GetParam();
  EXPECT_EQ(answer_print(c.request, c.state, c.acts, kNow), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Requests, Print, ::testing::ValuesIn(kPrintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::window_behaviour
