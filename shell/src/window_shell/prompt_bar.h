#pragma once
// The bar of a permission prompt: the program's own widget laid over the top of the page, so
// that the page neither moves nor resizes when it shows or goes and cannot draw over it.
#include <QFrame>
#include <QTimer>
#include <array>
#include <functional>

#include "window_shell/shell.h"

class QAbstractButton;
class QLabel;

namespace oru::shell {

class PromptBarWidget : public QFrame {
 public:
  // Lies over the top of `page_area`, a sibling in `parent`, and follows its size.
  PromptBarWidget(QWidget* parent, QWidget* page_area);
  // Shows the question; a question shown before is dropped without an answer. Its answers take
  // input only after a moment, so that a click or key meant for the page never answers it.
  void ask(const PromptBar& bar, std::function<void(PromptChoice)> chosen);
  // The page went away: the question shown, if any, is answered PageGone.
  void page_gone();
  // F6: the focus on the first answer (on the bar, until its answers take input).
  void take_focus();
  bool has_focus_within() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void answer(PromptChoice choice);
  void arm();
  void follow_page_area();
  void give_focus_to_page();

  QWidget* page_area_;
  QLabel* message_;
  QLabel* waiting_;
  std::array<QAbstractButton*, 3> answers_{};  // Allow, Block, Not now: in the order shown
  std::function<void(PromptChoice)> chosen_;
  QTimer arming_;
};

}  // namespace oru::shell
