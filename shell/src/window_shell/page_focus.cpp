// The page gets the keyboard focus without a focused element. Qt gives a window's focus to its
// first widget as a Tab would (on activation, or when the engine replaces its input widget for a
// new renderer), and the engine takes a Tab into the page for a move to the page's first
// control: the start, the return from the offline page and "load again" each focused and ringed
// their first control, and one Enter followed the first link. Such a focus reaches the engine as
// what it is, a focus given by the program; the page's own Tab keys are the engine's business.
#include <QCoreApplication>
#include <QFocusEvent>
#include <QWebEngineView>

#include "window_shell/main_window.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

class NoInitialFocus : public QObject {
 public:
  explicit NoInitialFocus(QWebEngineView* view) : QObject(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn || watched == parent()) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
    QFocusEvent given(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(watched, &given);
    return true;
  }
};

}  // namespace

void give_page_focus_without_element(ShellWindow* window) {
  filter_engine_input(window->view(), new NoInitialFocus(window->view()));
}

}  // namespace oru::shell
