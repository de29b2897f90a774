/*
 * Checks what the window does after a renderer ends, first as a single decision and then as
 * sequences of events. recover_from_renderer_end chooses from the time since the previous end and
 * whether the stopped page was shown. next_recovery takes a state and an event and returns effects
 * with the next state, which has to go in with the following event. In the sequences an end starts
 * a numbered pause, the pause's end loads the warm-up document, and that load's finish brings the
 * page or the stopped page. Times are made up, so nothing here waits.
 */
#include "window_behaviour/crash_recovery.h"

#include <gtest/gtest.h>

#include "navigation/stopped_page.h"

namespace oru::window_behaviour {
namespace {

using namespace std::chrono_literals;

// Well past the clock's epoch, so that going back by a case's interval, at most 10 minutes, stays
// after it.
const Clock::time_point kNow = Clock::time_point{} + 1000h;

struct Case {
  const char* name;
  // Empty when no renderer has ended before.
  std::optional<Clock::duration> since_previous_end;
  bool stopped_page_shown;
  Recovery recovery;
};

// The window is 30 seconds with its edge outside: an end after 30s - 1ms shows the stopped page,
// one after 30s loads again. If the stopped page itself ends within the window, the action is the
// same but carries a delay.
const Case kCases[] = {
    {"FirstEndLoadsAgain", std::nullopt, false, {RecoveryAction::LoadAgain}},
    {"SecondEndSoonAfterShowsTheStoppedPage", 2s, false, {RecoveryAction::ShowStoppedPage}},
    {"SecondEndJustInsideTheWindow", 30s - 1ms, false, {RecoveryAction::ShowStoppedPage}},
    {"SecondEndAtTheWindowsEdgeLoadsAgain", 30s, false, {RecoveryAction::LoadAgain}},
    {"SecondEndLongAfterLoadsAgain", 10min, false, {RecoveryAction::LoadAgain}},
    {"TheStoppedPageEndingOnceLoadsItAgain", std::nullopt, true, {RecoveryAction::LoadAgain}},
    {"TheStoppedPageEndingLongAfterLoadsItAgain", 40s, true, {RecoveryAction::LoadAgain}},
    {"TheStoppedPageEndingSoonAfterWaitsBeforeShowingItAgain", 1s, true,
     {RecoveryAction::ShowStoppedPage, kStoppedPageRetryDelay}},
};

class RecoverFromRendererEnd : public ::testing::TestWithParam<Case> {};

TEST_P(RecoverFromRendererEnd, LoadsAgainOnceThenStops) {
  const Case& c = GetParam();
  std::optional<Clock::time_point> previous;
  if (c.since_previous_end) previous = kNow - *c.since_previous_end;
  EXPECT_EQ(recover_from_renderer_end(previous, kNow, c.stopped_page_shown), c.recovery);
}

INSTANTIATE_TEST_SUITE_P(Ends, RecoverFromRendererEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Loaded when a renderer ends before its first page, as there is no address to return to.
constexpr std::string_view kStart = "app://localhost/";
const std::string kTable = "http://127.0.0.1:8270/table?seat=2#chat";
const Clock::time_point kT0 = Clock::time_point{} + 1000h;

// The offset counts from kT0, not from the previous event: ends at 10ms and 20ms are 10ms apart.
RecoveryEvent ended_at(Clock::duration after_start, std::string shown) { return RendererEnded{kT0 + after_start, std::move(shown)}; }

// One event of a sequence and what the window is to do then.
struct Step {
  RecoveryEvent event;
  std::vector<RecoveryEffect> effects;
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Must stay below kTable and above kSequences: these objects are initialised in the order they are
// written, and each is read while a later one is built.
const std::string kStoppedTable = navigation::stopped_page_address(kTable);
const LoadAddress kWarmUp{std::string(kWarmUpAddress)};

// The table's renderer ends and its pause is over: the warm-up document loads, then `then`.
std::vector<Step> warmed_up_after_an_end(std::vector<Step> then) {
  // The 1 numbers the attempt, and PauseOver must bring the same number back to have an effect.
  // Steps in `then` therefore count their next end as 2.
  std::vector<Step> steps = {{ended_at(0s, kTable), {WaitThenResume{0ms, 1}}}, {PauseOver{1}, {kWarmUp}}};
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

// The table loaded again after its renderer's end, with the note that says so; then `then`.
std::vector<Step> reloaded_after_an_end(std::vector<Step> then) {
  // The first finished load is the warm-up's and leads to the page; the second is the page's own
  // and brings the note.
  std::vector<Step> steps = {{LoadFinished{}, {LoadAddress{kTable}}}, {LoadFinished{}, {ShowReloadedNote{}}}};
  steps.insert(steps.end(), then.begin(), then.end());
  return warmed_up_after_an_end(std::move(steps));
}

// A new end during a pause makes that pause out of date. In
// EveryRendererEndingWaitsBetweenAttempts the end at 20ms starts pause 3 and the one at 30ms pause
// 4, so PauseOver{3} does nothing and PauseOver{4} loads the warm-up.
const Sequence kSequences[] = {
    {"OneCrashLoadsThePageAgainAfterTheWarmUpAndSaysSo", reloaded_after_an_end({})},
    {"TheDeadDocumentsFailedLoadDuringThePauseStartsNothing",
     {{ended_at(0s, kTable), {WaitThenResume{0ms, 1}}},
      {LoadFinished{false}, {}},
      {PauseOver{1}, {kWarmUp}}}},
    {"ASecondCrashSoonAfterShowsTheStoppedPageWithoutANote",
     reloaded_after_an_end({{ended_at(5s, kTable), {WaitThenResume{0ms, 2}}},
                            {PauseOver{2}, {kWarmUp}},
                            {LoadFinished{}, {LoadAddress{kStoppedTable}}},
                            {LoadFinished{}, {}}})},
    {"ACrashLongAfterTheLastLoadsAgain", reloaded_after_an_end({{ended_at(31s, kTable), {WaitThenResume{0ms, 2}}}})},
    {"AnEndDuringTheWarmUpIsAnEndOfThePageNotOfTheLogo",
     warmed_up_after_an_end({{ended_at(1s, std::string(kWarmUpAddress)), {WaitThenResume{0ms, 2}}},
                             {PauseOver{2}, {kWarmUp}},
                             {LoadFinished{}, {LoadAddress{kStoppedTable}}}})},
    {"TheWarmUpShownWhenIdleIsNeverTakenForThePage",
     reloaded_after_an_end({{ended_at(40s, std::string(kWarmUpAddress)), {WaitThenResume{0ms, 2}}},
                            {PauseOver{2}, {kWarmUp}},
                            {LoadFinished{}, {LoadAddress{kTable}}}})},
    // Every renderer ends as soon as it starts: the page, the stopped page, then one attempt per
    // pause, never a loop of loads.
    {"EveryRendererEndingWaitsBetweenAttempts",
     warmed_up_after_an_end({{ended_at(10ms, kTable), {WaitThenResume{0ms, 2}}},
                             {LoadFinished{false}, {}},
                             {PauseOver{2}, {kWarmUp}},
                             {ended_at(20ms, kTable), {WaitThenResume{kStoppedPageRetryDelay, 3}}},
                             {LoadFinished{false}, {}},
                             {PauseOver{2}, {}},  // an older attempt's pause
                             {ended_at(30ms, kTable), {WaitThenResume{kStoppedPageRetryDelay, 4}}},
                             {PauseOver{3}, {}},
                             {PauseOver{4}, {kWarmUp}},
                             {LoadFinished{}, {LoadAddress{kStoppedTable}}},
                             {LoadFinished{}, {}}})},
    {"ARendererThatEndsBeforeItsFirstPageBringsTheStartPage",
     {{ended_at(0s, ""), {WaitThenResume{0ms, 1}}},
      {PauseOver{1}, {kWarmUp}},
      {LoadFinished{}, {LoadAddress{std::string(kStart)}}}}},
    {"TheStoppedPageEndingOnceLoadsItAgainWithoutANote",
     {{ended_at(0s, kStoppedTable), {WaitThenResume{0ms, 1}}},
      {PauseOver{1}, {kWarmUp}},
      {LoadFinished{}, {LoadAddress{kStoppedTable}}},
      {LoadFinished{}, {}}}},
    {"APageThatFailsToLoadAgainGetsNoNote",
     warmed_up_after_an_end({{LoadFinished{}, {LoadAddress{kTable}}}, {LoadFinished{false}, {}}})},
    {"LoadsOfThePlayersOwnStartNothing", {{LoadFinished{}, {}}, {LoadFinished{false}, {}}, {PauseOver{0}, {}}}},
};

// gtest finds this through Sequence's namespace and prints the name instead of the object's raw
// bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

class RecoverySequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(RecoverySequence, EffectsStepByStep) {
  RecoveryState state;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    // Effects are compared before the state moves on. A mismatch does not stop the loop, so later
    // steps still run from the state actually returned.
    RecoveryStep next = next_recovery(state, step.event, kStart);
    EXPECT_EQ(next.effects, step.effects) << "step " << index;
    state = std::move(next.state);
    ++index;
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, RecoverySequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace oru::window_behaviour
