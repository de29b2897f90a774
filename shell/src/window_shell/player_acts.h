#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

#include "window_behaviour/player_acts.h"

class QWebEngineView;
class QWidget;

namespace oru::shell {

// The player's last presses in the page and their documents, and the frames' print() calls
// (player_acts.cpp): what pointer lock and a page's print() are decided over.
class PlayerActsWatch : public QObject {
 public:
  // `own_page`: whether a document of `origin` is the site's or the program's own (not a frame of
  // another origin); `print`: where a page's print() goes, to the print preview's rule.
  using OwnPage = std::function<bool(const QString& origin)>;
  using Print = std::function<void(const window_behaviour::PrintRequest&)>;
  PlayerActsWatch(QWidget* window, QWebEngineView* view, OwnPage own_page, Print print);
  // A console message of the page: true when it was a report of the program's script.
  bool take_report(const QString& message);
  // Gives `answer` whether a page may lock the pointer now: at once, or once the document of the
  // player's last press has reported it.
  void answer_pointer_lock(std::function<void(bool)> answer);
  const window_behaviour::PlayerActs& acts() const { return state_.acts; }

 private:
  // Carries out what the pairing of presses and reports makes of `event` (window_behaviour).
  void take(const window_behaviour::ActsEvent& event);
  static void keep_running(QTimer& wait, bool running, std::chrono::milliseconds interval);

  const OwnPage own_page_;
  const Print print_;
  const QString report_mark_;  // begins every report; known to the program's isolated world only
  window_behaviour::ActsState state_;
  std::vector<std::function<void(bool)>> locks_waiting_;
  QTimer press_wait_;
  QTimer print_wait_;
};

}  // namespace oru::shell
