#pragma once
#include <QObject>
#include <QTimer>
#include <optional>

#include "window_behaviour/full_screen.h"
#include "window_shell/shell.h"

class QWebEnginePage;
class QWidget;

namespace oru::shell {

// Who holds the window in full screen, the user or a page, carried out on one window.
class FullScreenControl : public QObject {
  Q_OBJECT
 public:
  FullScreenControl(QWidget* window, QWebEnginePage* page);

  void apply(window_behaviour::FullScreenCause cause);
  bool page_holds() const { return holders_.page; }
  // While a page holds full screen: the window as the user had it before.
  const std::optional<Placement>& placement_before_page() const { return placement_before_page_; }
  bool returns_to_maximized() const { return holders_.return_maximized; }

 Q_SIGNALS:
  void page_holds_changed(bool page_holds);
  void holders_changed(window_behaviour::FullScreenHolders before, window_behaviour::FullScreenHolders after);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_window_state();
  void follow_window();  // a change of full screen that came from elsewhere

  QWidget* window_;
  QWebEnginePage* page_;
  window_behaviour::FullScreenHolders holders_;
  std::optional<Placement> placement_before_page_;
  bool leave_to_maximized_ = false;  // full screen ends, to maximised, with the next update
  bool window_update_queued_ = false;
  QTimer settling_;  // runs while the window manager carries out a change of ours
};

}  // namespace oru::shell
