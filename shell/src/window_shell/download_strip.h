#pragma once
// The download strip at the bottom of the window: one line per download of the tracker's, with
// its controls, and the count of skipped requests. It shows what the tracker holds and hands the
// player's clicks and keys back; it decides nothing. Its buttons take the focus by keyboard only
// (Tab and Shift+Tab between them, Enter or Space presses one, Escape goes back to the page), so a
// click never takes the keyboard from the game.
#include <QFrame>
#include <functional>
#include <map>

#include "downloads/tracker.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace oru::shell {

class DownloadStrip : public QFrame {
 public:
  struct Actions {
    std::function<void(downloads::RowKey)> cancel, retry, dismiss, open_folder;
    std::function<void()> dismiss_skipped;
    std::function<void()> focus_page;  // the keyboard goes back to the page
  };

  DownloadStrip(downloads::Language language, Actions actions, QWidget* parent);

  downloads::Language language() const { return language_; }
  // Shows the tracker's lines as they are now.
  void show_rows(const downloads::DownloadTracker& tracker);
  // While a page holds full screen the strip keeps out of its way, and comes back after.
  void set_page_full_screen(bool on);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Line {
    QWidget* widget = nullptr;
    QLabel* text = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* action = nullptr;  // cancel, open folder or retry
    QPushButton* remove = nullptr;
    downloads::RowControls::Action does = downloads::RowControls::Cancel;  // what its button does now
  };
  Line make_line(downloads::RowKey key);
  void update_line(Line& line, const downloads::Row& row);
  void chain_focus();
  void show_when_due();

  downloads::Language language_;
  Actions actions_;
  QVBoxLayout* rows_layout_ = nullptr;
  QWidget* skipped_ = nullptr;
  QLabel* skipped_text_ = nullptr;
  QPushButton* skipped_remove_ = nullptr;
  std::map<downloads::RowKey, Line> lines_;
  bool has_lines_ = false;
  bool page_full_screen_ = false;
};

}  // namespace oru::shell
