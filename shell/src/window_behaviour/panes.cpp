/*
 * Works out where the keyboard focus goes, between panes and round the bar's answers, by
 * arithmetic on positions the caller passes in; no state is kept here. The result of bar_key is
 * then handed to bar_key_taking.
 */
#include "window_behaviour/panes.h"

#include <array>

namespace oru::window_behaviour {

Pane next_pane(Pane from, PanesShown shown, bool backward) {
  // The order must match the enumerators of Pane, because `from` is cast straight to an index into
  // this array.
  constexpr std::array kCycle = {Pane::Page, Pane::PromptBar, Pane::DownloadStrip};
  const auto is_shown = [&](Pane pane) {
    return pane == Pane::Page || (pane == Pane::PromptBar ? shown.prompt_bar : shown.download_strip);
  };
  const int count = static_cast<int>(kCycle.size());
  int at = static_cast<int>(from);
  for (int step = 0; step < count; ++step) {
    // Adding count - 1 steps back without going negative: from the page (0) backward, (0 + 2) % 3
    // = 2, the strip.
    at = (at + (backward ? count - 1 : 1)) % count;
    if (is_shown(kCycle[at])) return kCycle[at];
  }
  return Pane::Page;
}

BarKeyTaking bar_key_taking(BarKey key, const BarKeyAction& action) {
  const bool claimed = action.kind != BarKeyAction::Kind::PassOn || key == BarKey::Tab || key == BarKey::BackTab;
  return {claimed, claimed && key == BarKey::Space};
}

BarKeyAction bar_key(BarKey key, int focused, int answers) {
  using Kind = BarKeyAction::Kind;
  // Must come before the switch, where a count of zero would be a division by zero.
  if (answers <= 0) return {key == BarKey::Escape ? Kind::NotNow : Kind::PassOn, 0};
  switch (key) {
    case BarKey::Tab: return {Kind::Focus, (focused + 1) % answers};
    case BarKey::BackTab: return {Kind::Focus, (focused + answers - 1) % answers};
    case BarKey::Enter:
    case BarKey::Space: return {Kind::Choose, focused};
    case BarKey::Escape: return {Kind::NotNow, 0};
    case BarKey::Other: break;
  }
  return {Kind::PassOn, 0};
}

}  // namespace oru::window_behaviour
