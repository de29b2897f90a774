// The hints how to leave: a page's full screen and the player's own (F11) as they begin, and a
// pointer that a page locked, as the engine is told to lock it.
#include "window_behaviour/hints.h"
#include "window_shell/full_screen.h"
#include "window_shell/main_window.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

namespace behaviour = window_behaviour;

void show_hint(ShellWindow* window, behaviour::Hint hint) {
  show_notice(window, behaviour::hint_text(hint, window_language(window)), behaviour::kHintShown);
}

}  // namespace

void install_hints(ShellWindow* window) {
  QObject::connect(window->full_screen(), &FullScreenControl::holders_changed, window,
                   [window](behaviour::FullScreenHolders before, behaviour::FullScreenHolders after) {
                     if (const auto hint = behaviour::full_screen_hint(before, after)) show_hint(window, *hint);
                   });
  QObject::connect(window->page(), &ShellPage::pointer_lock_granted, window,
                   [window] { show_hint(window, behaviour::Hint::ShowPointer); });
}

}  // namespace oru::shell
