#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "window_shell/shell.h"

class QWebEngineView;

namespace oru::shell {

struct AppState;
struct WindowSlot;
class ShellPage;
class FullScreenControl;
class PrintControl;
class PlayerActsWatch;
class PromptBarWidget;

// The program's one window: its page's view, the prompt bar over it and the download strip
// below it, and the parts a browser window gives a page (window_parts.h).
class ShellWindow : public QWidget {
  Q_OBJECT
 public:
  ShellWindow(AppHandle app, std::shared_ptr<WindowSlot> slot, WindowBuilder builder);
  ~ShellWindow() override;

  QWebEngineView* view() const { return view_; }
  ShellPage* page() const { return page_; }
  const std::weak_ptr<WindowSlot>& slot() const { return slot_; }
  FullScreenControl* full_screen() const { return full_screen_; }
  PrintControl* printing() const { return printing_; }
  PlayerActsWatch* player_acts() const { return player_acts_; }
  PromptBarWidget* prompt_bar() const { return prompt_bar_; }
  QWidget* download_strip() const { return download_strip_; }
  std::shared_ptr<AppState> app_state() const { return app_.lock(); }
  void set_event_sink(std::function<void(const WindowEvent&)> sink) { event_sink_ = std::move(sink); }
  // Whether the page's beforeunload runs for a close of the player's; they chose to stay.
  bool closing() const { return close_asked_; }
  void close_declined() { close_asked_ = false; }
  // A quit signal (a logout) closes the window as the player's close does, the page's
  // beforeunload question answered "close" without showing it.
  void close_without_asking() {
    quitting_ = true;
    close();
  }
  bool quitting() const { return quitting_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::weak_ptr<AppState> app_;
  std::weak_ptr<WindowSlot> slot_;
  QWebEngineView* view_ = nullptr;
  ShellPage* page_ = nullptr;
  FullScreenControl* full_screen_ = nullptr;
  PrintControl* printing_ = nullptr;
  PlayerActsWatch* player_acts_ = nullptr;
  PromptBarWidget* prompt_bar_ = nullptr;
  QWidget* download_strip_ = nullptr;
  std::function<void(const WindowEvent&)> event_sink_;
  bool close_asked_ = false;   // the page's beforeunload is running for a close of the user's
  bool page_let_close_ = false;  // the page agreed: the next close event closes
  bool quitting_ = false;
};

// The window in `slot`, or none once it is gone.
ShellWindow* live_window(const std::weak_ptr<WindowSlot>& slot);

}  // namespace oru::shell
