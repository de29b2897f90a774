/*
 * Turns key, mouse and touch events into presses: press_of judges each one, and the callback hears
 * of those that are not None, before the watched object gets the event.
 */
#include "window_shell/press_filter.h"

#include <QKeyEvent>

namespace oru::shell {

namespace behaviour = window_behaviour;

PressFilter::PressFilter(QObject* parent, std::function<void(behaviour::Press)> pressed)
    : QObject(parent), pressed_(std::move(pressed)) {}

bool PressFilter::eventFilter(QObject* watched, QEvent* event) {
  behaviour::Input input;
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      input = {behaviour::InputKind::KeyPress, key->key() == Qt::Key_Escape, key->isAutoRepeat()};
      break;
    }
    case QEvent::MouseButtonPress: input.kind = behaviour::InputKind::MouseButtonPress; break;
    case QEvent::TouchBegin: input.kind = behaviour::InputKind::TouchBegin; break;
    default: return QObject::eventFilter(watched, event);
  }
  if (const behaviour::Press press = behaviour::press_of(input); press != behaviour::Press::None) pressed_(press);
  // The base class answers false, so the event goes on to its receiver whether or not it counted
  // as a press.
  return QObject::eventFilter(watched, event);
}

}  // namespace oru::shell
