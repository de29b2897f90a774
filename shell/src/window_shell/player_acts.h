#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

#include "window_behaviour/player_acts.h"

namespace oru::shell {

class ShellWindow;

// The player's last presses in the page and their documents, and the frames' print() calls
// (player_acts.cpp): what pointer lock and a page's print() are decided over.
class PlayerActsWatch : public QObject {
 public:
  explicit PlayerActsWatch(ShellWindow* window);
  // A console message of the page: true when it was a report of the program's script.
  bool take_report(const QString& message);
  // Gives `answer` whether a page may lock the pointer now: at once, or once the document of the
  // player's last press has reported it.
  void answer_pointer_lock(std::function<void(bool)> answer);
  const window_behaviour::PlayerActs& acts() const { return state_.acts; }

 private:
  bool own_page(const QString& origin) const;
  // Carries out what the pairing of presses and reports makes of `event` (window_behaviour).
  void take(const window_behaviour::ActsEvent& event);
  static void keep_running(QTimer& wait, bool running, std::chrono::milliseconds interval);

  ShellWindow* window_;
  const QString report_mark_;  // begins every report; known to the program's isolated world only
  window_behaviour::ActsState state_;
  std::vector<std::function<void(bool)>> locks_waiting_;
  QTimer press_wait_;
  QTimer print_wait_;
};

}  // namespace oru::shell
