// The hints how to leave: a page's full screen and the player's own (F11) as they begin, and a
// pointer that a page locked, as the engine takes the mouse for it.
#include <QEvent>

#include "window_behaviour/hints.h"
#include "window_shell/internal.h"

namespace oru::shell {

namespace {

namespace behaviour = window_behaviour;

void show_hint(ShellWindow* window, behaviour::Hint hint) {
  show_notice(window, behaviour::hint_text(hint, window_language(window)), behaviour::kHintShown);
}

// The engine grabs the mouse for its input widget exactly while a page holds the pointer lock.
class PointerLockHint : public QObject {
 public:
  explicit PointerLockHint(ShellWindow* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::GrabMouse && watched != window_->view()) show_hint(window_, behaviour::Hint::ShowPointer);
    return false;
  }

 private:
  ShellWindow* window_;
};

}  // namespace

void install_hints(ShellWindow* window) {
  QObject::connect(window->full_screen(), &FullScreenControl::holders_changed, window,
                   [window](behaviour::FullScreenHolders before, behaviour::FullScreenHolders after) {
                     if (const auto hint = behaviour::full_screen_hint(before, after)) show_hint(window, *hint);
                   });
  filter_engine_input(window, new PointerLockHint(window));
}

}  // namespace oru::shell
