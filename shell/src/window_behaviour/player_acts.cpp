#include "window_behaviour/player_acts.h"

namespace oru::window_behaviour {

LockAnswer answer_pointer_lock(const PlayerActs& acts, Clock::time_point now) {
  if (!acts.last_press || now - *acts.last_press > kPressLifespan) return LockAnswer::Deny;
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
  const bool pressed_since = acts.last_press && acts.last_press_on_own_page.value_or(false) &&
                             *acts.last_press > *state.last_dismissed;
  return pressed_since ? PrintAnswer::ShowDialog : PrintAnswer::Ignore;
}

}  // namespace oru::window_behaviour
