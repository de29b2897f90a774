#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "window_shell/shell.h"

class QWebEngineView;

namespace oru::shell {

struct AppState;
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
  ShellWindow(AppHandle app, WindowBuilder builder);
  ~ShellWindow() override;

  QWebEngineView* view() const { return view_; }
  ShellPage* page() const { return page_; }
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
  // The player's close went through: the widget only awaits its deletion.
  bool closed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::weak_ptr<AppState> app_;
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
  bool closed_ = false;
};

// The program's window while it is open (created, its close not gone through); none otherwise.
ShellWindow* open_window(const AppHandle& app);

// What the window answers to the local pages' window queries (bridge.cpp) beside the operations
// of shell.h; physical pixels.
std::optional<std::string> title(const AppHandle& app);
std::optional<Size> outer_size(const AppHandle& app);
std::optional<Position> inner_position(const AppHandle& app);
std::optional<double> scale_factor(const AppHandle& app);
std::optional<bool> is_focused(const AppHandle& app);

}  // namespace oru::shell
