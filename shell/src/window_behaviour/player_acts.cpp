/*
 * Decides over pointer locks and printing from the times passed in, never reading a clock itself.
 * next_acts copies the state, applies one event and returns the new state with the effects to
 * carry out. Locks wait for the document of the last press; print requests and frame reports are
 * paired in order, whichever arrives first. answer_print stands outside that step and judges a
 * single request.
 */
#include "window_behaviour/player_acts.h"

namespace oru::window_behaviour {

LockAnswer answer_pointer_lock(const PlayerActs& acts, Clock::time_point now) {
  // A press exactly five seconds old still counts. Age is tested before the missing report, so a
  // lock never goes on waiting for a press that is already too old.
  if (!acts.last_press || now - *acts.last_press > kPressLifespan) return LockAnswer::Deny;
  // A press at the same instant as Escape counts as before it and is denied.
  if (acts.last_escape && *acts.last_press <= *acts.last_escape) return LockAnswer::Deny;
  if (!acts.last_press_on_own_page) return LockAnswer::WaitForThePress;
  return *acts.last_press_on_own_page ? LockAnswer::Allow : LockAnswer::Deny;
}

PrintAnswer answer_print(const PrintRequest& request, const PrintState& state, const PlayerActs& acts,
                         Clock::time_point now) {
  if (state.dialog_open) return PrintAnswer::Ignore;
  if (request.source == PrintSource::Keys) return PrintAnswer::ShowDialog;
  if (!request.from_own_page) return PrintAnswer::Ignore;
  if (!state.last_dismissed || now - *state.last_dismissed >= kPrintHoldBack) return PrintAnswer::ShowDialog;
  // Unlike a pointer lock, printing does not wait for a report: a press whose document has not
  // said yet counts as not the page's own.
  const bool pressed_since = acts.last_press && acts.last_press_on_own_page.value_or(false) &&
                             *acts.last_press > *state.last_dismissed;
  return pressed_since ? PrintAnswer::ShowDialog : PrintAnswer::Ignore;
}

Press press_of(const Input& input) {
  switch (input.kind) {
    case InputKind::KeyPress:
      // Repeats of a held key would otherwise renew the press time again and again and keep the
      // permission alive.
      if (input.auto_repeat) return Press::None;
      return input.escape ? Press::Escape : Press::Act;
    case InputKind::MouseButtonPress:
    case InputKind::TouchBegin: return Press::Act;
    case InputKind::Other: break;
  }
  return Press::None;
}

namespace {

void settle_locks(ActsStep& step, Clock::time_point now) {
  ActsState& s = step.state;
  if (s.locks_waiting == 0) return;
  const LockAnswer answer = answer_pointer_lock(s.acts, now);
  if (answer == LockAnswer::WaitForThePress) return;
  // One effect answers all the waiting locks together, so the count goes to zero rather than down
  // by one.
  s.locks_waiting = 0;
  step.effects.push_back(AnswerLocks{answer == LockAnswer::Allow});
}

// Each print() of the engine's with its frame's report, in order.
void settle_prints(ActsStep& step, Clock::time_point now) {
  // Reports are appended as they arrive, so the oldest is in front. Old ones must go before the
  // pairing, or a request would be given a report that is not its own.
  ActsState& s = step.state;
  while (!s.print_reports.empty() && now - s.print_reports.front().at > kPrintReportAge) s.print_reports.pop_front();
  // With two requests and one report, one effect goes out and one request stays waiting.
  for (; s.prints_waiting > 0 && !s.print_reports.empty(); --s.prints_waiting) {
    step.effects.push_back(PrintFromPage{s.print_reports.front().own_page});
    s.print_reports.pop_front();
  }
}

}  // namespace

ActsStep next_acts(const ActsState& state, const ActsEvent& event) {
  ActsStep step{state, {}};
  ActsState& s = step.state;
  PlayerActs& acts = s.acts;
  if (const auto* saw = std::get_if<WindowSawPress>(&event)) {
    if (saw->press == Press::Escape) {
      acts.last_escape = saw->now;
    } else if (saw->press == Press::Act) {
      acts.last_press = saw->now;
      acts.last_press_on_own_page.reset();  // until its document reports it
    }
  } else if (std::holds_alternative<DocumentStarted>(event)) {
    // Clearing the time alone is enough, since the rules test last_press before they use the
    // document's flag.
    acts.last_press.reset();
  } else if (const auto* reported = std::get_if<PressReported>(&event)) {
    // The report of the press the window saw last (a document reports it after the window saw
    // it), or of one the window did not see pass.
    if (!acts.last_press || acts.last_press_on_own_page) acts.last_press = reported->now;
    // The test above asks whether the flag is set, not whether it is true. A press seen at 10.0 s
    // and reported at 10.1 s keeps 10.0; a further report at 12.0 with no press seen between moves
    // the time to 12.0.
    acts.last_press_on_own_page = reported->own_page;
    settle_locks(step, reported->now);
  } else if (const auto* asked = std::get_if<LockAsked>(&event)) {
    ++s.locks_waiting;
    settle_locks(step, asked->now);
  } else if (const auto* over = std::get_if<PressWaitOver>(&event)) {
    // Settling the flag as false turns the wait into a denial; otherwise the locks would stay
    // waiting.
    if (acts.last_press && !acts.last_press_on_own_page) acts.last_press_on_own_page = false;
    settle_locks(step, over->now);
  } else if (const auto* print = std::get_if<PrintReported>(&event)) {
    s.print_reports.push_back({print->now, print->own_page});
    settle_prints(step, print->now);
  } else if (const auto* print = std::get_if<PrintAsked>(&event)) {
    ++s.prints_waiting;
    settle_prints(step, print->now);
  } else if (std::holds_alternative<PrintWaitOver>(event)) {
    // A print() whose frame never reported is nobody's the program knows.
    for (; s.prints_waiting > 0; --s.prints_waiting) step.effects.push_back(PrintFromPage{false});
  }
  step.press_wait = s.locks_waiting > 0;
  step.print_wait = s.prints_waiting > 0;
  return step;
}

}  // namespace oru::window_behaviour
