/*
 * Tests how a player's own acts decide whether a page gets the pointer lock and whether a print
 * request opens a dialog. press_of sorts raw input into acts, and answer_pointer_lock and
 * answer_print judge a request against the latest act at a given time. next_acts joins what
 * reaches the program separately: the press seen by the window, the document's report of where it
 * happened, and the requests. It is a pure step from state and event to new state and effects, so
 * waiting and time-outs are tested as plain events, without timers.
 */
#include "window_behaviour/player_acts.h"

#include <gtest/gtest.h>

#include <string>

namespace oru::window_behaviour {
namespace {

using std::chrono::milliseconds;
// A single instant for the whole file, so that ages are exact however long the tests run. It has
// to stay above the tables: they are initialised in order of definition, and ago() and at() read
// it while the tables are built.
const Clock::time_point kNow = Clock::now();
Clock::time_point ago(int ms) { return kNow - milliseconds(ms); }

struct LockCase {
  const char* name;
  // Given as the time of the last press, whether it was on the site's own origin, and the time of
  // the last Escape. An empty second value means that the document hasn't said yet.
  PlayerActs acts;
  LockAnswer answer;
};

using enum LockAnswer;

// A press counts at 4900 ms and no longer at 5100 ms. Age and Escape are judged before the missing
// report: a press 5100 ms old, or one followed by Escape, is denied at once, since no report could
// turn it into a yes. Escape blocks just the presses before it, so a press 50 ms ago beats an
// Escape 100 ms ago.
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
  // Whether a dialog is open now, and when the last one was dismissed.
  PrintState state;
  PlayerActs acts;
  PrintAnswer answer;
};

using PrintAnswer::ShowDialog;
using PrintAnswer::Ignore;
using enum PrintSource;

// The keys are refused only while a dialog is open. A page is also held back after a dismissal: at
// 300 ms it is ignored, at 5000 ms it is not. A press on the site lifts the hold-back if it is
// newer than the dismissal, so one 100 ms ago does and one 1000 ms ago doesn't. A frame of another
// origin is ignored even right after a press on the site.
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

struct PressCase {
  const char* name;
  // The two flags after the kind are whether the key is Escape and whether the press is an
  // auto-repeat.
  Input input;
  Press press;
};

// A repeat gives None for Escape too. If repeats counted, a key held down would keep renewing the
// press, and a held Escape would keep cancelling newer ones.
const PressCase kPressCases[] = {
    {"a_key", {InputKind::KeyPress}, Press::Act},
    {"a_key_held_down", {InputKind::KeyPress, false, true}, Press::None},
    {"escape", {InputKind::KeyPress, true}, Press::Escape},
    {"escape_held_down", {InputKind::KeyPress, true, true}, Press::None},
    {"a_mouse_button", {InputKind::MouseButtonPress}, Press::Act},
    {"a_touch", {InputKind::TouchBegin}, Press::Act},
    {"anything_else", {InputKind::Other}, Press::None},
};

class PressOf : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressOf, NamesWhatThePlayerDid) { EXPECT_EQ(press_of(GetParam().input), GetParam().press); }

INSTANTIATE_TEST_SUITE_P(Inputs, PressOf, ::testing::ValuesIn(kPressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pairing of the window's presses and the documents' reports, as sequences of events.
Clock::time_point at(int ms) { return kNow + milliseconds(ms); }

// An event, the effects it must give at once, and what is still being waited for afterwards.
struct ActsStepCase {
  ActsEvent event;
  std::vector<ActsEffect> effects;
  // A lock request is still waiting for the document of the last press to report.
  bool press_wait = false;
  // At least one print request is still waiting for its frame's report.
  bool print_wait = false;
};

struct ActsSequence {
  const char* name;
  std::vector<ActsStepCase> steps;
};

// One AnswerLocks settles all waiting lock requests together, whereas each print request gets a
// PrintFromPage of its own, so two prints that time out give two effects.
const AnswerLocks kAllow{true}, kDeny{false};
const PrintFromPage kOwnPrint{true}, kOtherPrint{false};
WindowSawPress saw_press(int ms) { return {Press::Act, at(ms)}; }

// Times are milliseconds after kNow. A report takes over the time of the press it belongs to:
// press at 0, report at 4900, lock at 5100 is denied, as the press is 5100 ms old. A second report
// with no new press seen counts from its own time, so one at 4000 allows a lock at 6000. A print
// report may come before its request and stays usable for 1000 ms inclusive; at 1001 the request
// waits for another.
const ActsSequence kActsSequences[] = {
    {"a_lock_after_a_reported_press_on_the_site",
     {{saw_press(0), {}}, {PressReported{true, at(10)}, {}}, {LockAsked{at(20)}, {kAllow}}}},
    {"a_lock_waits_for_the_presses_document",
     {{saw_press(0), {}}, {LockAsked{at(5)}, {}, true}, {PressReported{true, at(30)}, {kAllow}}}},
    {"a_lock_waits_and_is_denied_to_a_frame_of_another_origin",
     {{saw_press(0), {}}, {LockAsked{at(5)}, {}, true}, {PressReported{false, at(30)}, {kDeny}}}},
    {"a_press_its_document_never_reports_is_nobodys",
     {{saw_press(0), {}}, {LockAsked{at(5)}, {}, true}, {PressWaitOver{at(1005)}, {kDeny}}}},
    {"a_new_press_waits_for_its_own_document",
     {{saw_press(0), {}}, {PressReported{false, at(10)}, {}}, {LockAsked{at(20)}, {kDeny}}, {saw_press(50), {}},
      {LockAsked{at(60)}, {}, true}, {saw_press(70), {}, true}, {PressReported{true, at(80)}, {kAllow}}}},
    {"two_waiting_locks_are_answered_together",
     {{saw_press(0), {}}, {LockAsked{at(5)}, {}, true}, {LockAsked{at(6)}, {}, true}, {PressReported{true, at(30)}, {kAllow}},
      {LockAsked{at(40)}, {kAllow}}}},
    {"no_press_no_lock", {{LockAsked{at(0)}, {kDeny}}}},
    {"a_press_the_window_did_not_see_counts_from_its_report",
     {{PressReported{true, at(0)}, {}}, {LockAsked{at(10)}, {kAllow}}}},
    {"the_report_belongs_to_the_press_the_window_saw",
     {{saw_press(0), {}}, {PressReported{true, at(4900)}, {}}, {LockAsked{at(5100)}, {kDeny}}}},
    {"a_second_report_is_a_press_of_its_own",
     {{saw_press(0), {}}, {PressReported{true, at(10)}, {}}, {PressReported{true, at(4000)}, {}},
      {LockAsked{at(6000)}, {kAllow}}}},
    {"a_new_document_forgets_the_press",
     {{saw_press(0), {}}, {PressReported{true, at(10)}, {}}, {DocumentStarted{}, {}}, {LockAsked{at(20)}, {kDeny}}}},
    {"escape_after_the_press",
     {{saw_press(0), {}}, {PressReported{true, at(10)}, {}}, {WindowSawPress{Press::Escape, at(20)}, {}},
      {LockAsked{at(30)}, {kDeny}}}},
    {"a_print_with_its_frames_report", {{PrintReported{true, at(0)}, {}}, {PrintAsked{at(50)}, {kOwnPrint}}}},
    {"a_print_waits_for_its_frames_report",
     {{PrintAsked{at(0)}, {}, false, true}, {PrintReported{false, at(20)}, {kOtherPrint}}}},
    {"a_report_as_old_as_the_age_still_counts", {{PrintReported{true, at(0)}, {}}, {PrintAsked{at(1000)}, {kOwnPrint}}}},
    {"a_report_older_is_not_the_requests",
     {{PrintReported{true, at(0)}, {}}, {PrintAsked{at(1001)}, {}, false, true}, {PrintWaitOver{}, {kOtherPrint}}}},
    {"prints_pair_with_their_reports_in_order",
     {{PrintAsked{at(0)}, {}, false, true}, {PrintAsked{at(1)}, {}, false, true},
      {PrintReported{true, at(10)}, {kOwnPrint}, false, true}, {PrintReported{false, at(20)}, {kOtherPrint}}}},
    {"every_unreported_print_is_nobodys_once_the_wait_is_over",
     {{PrintAsked{at(0)}, {}, false, true}, {PrintAsked{at(1)}, {}, false, true}, {PrintWaitOver{}, {kOtherPrint, kOtherPrint}},
      {PrintReported{true, at(30)}, {}}, {PrintAsked{at(40)}, {kOwnPrint}}}},
};

class PairActs : public ::testing::TestWithParam<ActsSequence> {};

// Each sequence starts from an empty state and feeds the result of one step into the next. EXPECT
// doesn't stop the loop, so after a failure the later steps may fail as a consequence; the lowest
// step number is the one to look at.
TEST_P(PairActs, AnswersEachStep) {
  ActsState state;
  int index = 0;
  for (const ActsStepCase& expected : GetParam().steps) {
    ActsStep step = next_acts(state, expected.event);
    EXPECT_EQ(step.effects, expected.effects) << "step " << index;
    EXPECT_EQ(step.press_wait, expected.press_wait) << "step " << index;
    EXPECT_EQ(step.print_wait, expected.print_wait) << "step " << index;
    // Moved last, once the effects and both waits of this step have been compared.
    state = std::move(step.state);
    ++index;
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, PairActs, ::testing::ValuesIn(kActsSequences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::window_behaviour
