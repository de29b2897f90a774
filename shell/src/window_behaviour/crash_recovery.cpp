#include "window_behaviour/crash_recovery.h"

#include "navigation/stopped_page.h"

namespace oru::window_behaviour {

Recovery recover_from_renderer_end(std::optional<Clock::time_point> previous_end, Clock::time_point now,
                                   bool stopped_page_shown) {
  // False on a first end. Ends 29 s apart count as repeated; exactly 30 s apart do not.
  const bool repeated = previous_end && now - *previous_end < kRepeatedEndWindow;
  if (!repeated) return {RecoveryAction::LoadAgain};
  if (stopped_page_shown) return {RecoveryAction::ShowStoppedPage, kStoppedPageRetryDelay};
  return {RecoveryAction::ShowStoppedPage};
}

namespace {

RecoveryStep renderer_ended(RecoveryState state, const RendererEnded& ended, std::string_view start_address) {
  // An end before the page that recovery brings back has loaded is an end of that page: the
  // warm-up document is never what the window shows, and the page's address may not have reached
  // the page's own record when its renderer ended.
  std::string shown = ended.shown;
  if (state.stage != RecoveryStage::Idle || shown == kWarmUpAddress) shown = state.target;
  if (shown.empty()) shown = start_address;
  const bool stopped_page_shown = navigation::is_stopped_page(shown);
  const Recovery recovery = recover_from_renderer_end(state.previous_end, ended.now, stopped_page_shown);
  state.previous_end = ended.now;
  const bool show_stopped_page = recovery.action == RecoveryAction::ShowStoppedPage && !stopped_page_shown;
  state.target = show_stopped_page ? navigation::stopped_page_address(shown) : shown;
  state.page_again = !show_stopped_page && !stopped_page_shown;
  // What the last attempt still had to load is dropped: the failed load of the document shown
  // when its renderer ended must not start the next attempt ahead of its pause.
  state.stage = RecoveryStage::Pausing;
  ++state.attempt;
  return {state, {WaitThenResume{recovery.delay, state.attempt}}};
}

}  // namespace

RecoveryStep next_recovery(const RecoveryState& state, const RecoveryEvent& event, std::string_view start_address) {
  if (const auto* ended = std::get_if<RendererEnded>(&event)) return renderer_ended(state, *ended, start_address);
  RecoveryState next = state;
  if (const auto* pause = std::get_if<PauseOver>(&event)) {
    if (state.stage != RecoveryStage::Pausing || pause->attempt != state.attempt) return {state, {}};
    next.stage = RecoveryStage::WarmingUp;
    return {next, {LoadAddress{std::string(kWarmUpAddress)}}};
  }
  const bool ok = std::get<LoadFinished>(event).ok;
  switch (state.stage) {
    case RecoveryStage::WarmingUp:
      next.stage = RecoveryStage::LoadingPage;
      return {next, {LoadAddress{state.target}}};
    case RecoveryStage::LoadingPage:
      next.stage = RecoveryStage::Idle;
      if (ok && state.page_again) return {next, {ShowReloadedNote{}}};
      return {next, {}};
    case RecoveryStage::Idle:
    case RecoveryStage::Pausing: break;
  }
  return {state, {}};
}

}  // namespace oru::window_behaviour
