#pragma once
#include <QObject>
#include <functional>

#include "window_behaviour/player_acts.h"

namespace oru::shell {

// The player's presses as the window gets them, before the engine (window_behaviour's press_of),
// for whatever needs the player's own act: a page's downloads, pointer lock, print().
class PressFilter : public QObject {
 public:
  PressFilter(QObject* parent, std::function<void(window_behaviour::Press)> pressed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const std::function<void(window_behaviour::Press)> pressed_;
};

}  // namespace oru::shell
