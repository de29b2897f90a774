// The browser keys of a window and the mouse's history buttons, as the window-behaviour rule
// binds them.
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QWebEngineView>

#include "window_behaviour/panes.h"
#include "window_shell/full_screen.h"
#include "window_shell/main_window.h"
#include "window_shell/print.h"
#include "window_shell/prompt_bar.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

using window_behaviour::BrowserAction;
using window_behaviour::Key;

// Keys and mouse buttons reach the browser's actions by two routes that meet in
// perform_browser_action. Each key binding becomes a QShortcut whose enabled state follows whether
// a page holds full screen. Mouse events pass through a filter on the view and its child widgets,
// and a second filter extends this to widgets the engine adds later. The window's view and
// full-screen control must exist before install_browser_keys runs, since it uses both at once.
Qt::Key qt_key(Key key) {
  switch (key) {
    case Key::F5: return Qt::Key_F5;
    case Key::F6: return Qt::Key_F6;
    case Key::F11: return Qt::Key_F11;
    case Key::F12: return Qt::Key_F12;
    case Key::Escape: return Qt::Key_Escape;
    case Key::Left: return Qt::Key_Left;
    case Key::Right: return Qt::Key_Right;
    case Key::C: return Qt::Key_C;
    case Key::I: return Qt::Key_I;
    case Key::J: return Qt::Key_J;
    case Key::P: return Qt::Key_P;
    case Key::R: return Qt::Key_R;
    case Key::U: return Qt::Key_U;
  }
  return Qt::Key_unknown;
}

// A chord of R with ctrl and shift set becomes ControlModifier | ShiftModifier with Key_R, which
// is Ctrl+Shift+R.
QKeySequence sequence_of(window_behaviour::KeyChord chord) {
  Qt::KeyboardModifiers modifiers;
  if (chord.modifiers.ctrl) modifiers |= Qt::ControlModifier;
  if (chord.modifiers.shift) modifiers |= Qt::ShiftModifier;
  if (chord.modifiers.alt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, qt_key(chord.key)));
}

// The mouse's back and forward buttons: the rule and the navigation policy decide, not the engine.
class HistoryButtonFilter : public QObject {
 public:
  // The window is the parent, so the filter is destroyed with it and needs no other owner.
  explicit HistoryButtonFilter(ShellWindow* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    using window_behaviour::ButtonPhase;
    using window_behaviour::MouseButton;
    ButtonPhase phase;
    switch (event->type()) {
      case QEvent::MouseButtonPress: phase = ButtonPhase::Press; break;
      case QEvent::MouseButtonRelease: phase = ButtonPhase::Release; break;
      // Qt sends a double click in place of the second press of a quick pair, so the rule has to
      // see this phase too.
      case QEvent::MouseButtonDblClick: phase = ButtonPhase::DoubleClick; break;
      // Leaving here for other events is what makes the cast to QMouseEvent below valid.
      default: return QObject::eventFilter(watched, event);
    }
    const Qt::MouseButton qt_button = static_cast<QMouseEvent*>(event)->button();
    const MouseButton button = qt_button == Qt::BackButton      ? MouseButton::Back
                               : qt_button == Qt::ForwardButton ? MouseButton::Forward
                                                                : MouseButton::Other;
    const window_behaviour::ButtonUse use = window_behaviour::use_of_mouse_button(button, phase);
    if (use.action) perform_browser_action(window_, *use.action);
    // Acting and taking are separate answers: an event can be taken without an action, and a taken
    // one never reaches the engine's widget.
    return use.taken || QObject::eventFilter(watched, event);
  }

 private:
  ShellWindow* window_;
};

}  // namespace

void perform_browser_action(ShellWindow* window, BrowserAction action) {
  switch (action) {
    case BrowserAction::Reload:
      window->page()->triggerAction(QWebEnginePage::Reload);
      break;
    case BrowserAction::ReloadBypassingCache:
      window->page()->triggerAction(QWebEnginePage::ReloadAndBypassCache);
      break;
    case BrowserAction::Back:
      // ShellPage overrides triggerAction, so a step back or forward still passes the navigation
      // decision.
      window->page()->triggerAction(QWebEnginePage::Back);
      break;
    case BrowserAction::Forward:
      window->page()->triggerAction(QWebEnginePage::Forward);
      break;
    case BrowserAction::Print:
      window->printing()->request({window_behaviour::PrintSource::Keys});
      break;
    case BrowserAction::ToggleFullScreen:
      window->full_screen()->apply(window_behaviour::FullScreenCause::UserToggles);
      break;
    case BrowserAction::LeavePageFullScreen:
      window->full_screen()->apply(window_behaviour::FullScreenCause::EscapePressed);
      break;
    case BrowserAction::NextPane:
    case BrowserAction::PreviousPane:
      focus_next_pane(window, action == BrowserAction::PreviousPane);
      break;
  }
}

void focus_next_pane(ShellWindow* window, bool backward) {
  using window_behaviour::Pane;
  PromptBarWidget* bar = window->prompt_bar();
  QWidget* strip = window->download_strip();
  const QWidget* focused = QApplication::focusWidget();
  // isAncestorOf does not count the widget itself, hence the equality test. No strip, or no
  // focused widget, gives false.
  const auto within = [focused](const QWidget* pane) { return pane && focused && (pane == focused || pane->isAncestorOf(focused)); };
  // Page is also the starting point when nothing in the program has the focus.
  const Pane from = bar->has_focus_within() ? Pane::PromptBar : within(strip) ? Pane::DownloadStrip : Pane::Page;
  // A missing strip counts as not shown. The DownloadStrip case below uses strip without a null
  // check, so it depends on next_pane choosing only panes shown here.
  const window_behaviour::PanesShown shown{bar->isVisible(), strip && strip->isVisible()};
  switch (window_behaviour::next_pane(from, shown, backward)) {
    case Pane::Page: window->view()->setFocus(Qt::OtherFocusReason); break;
    case Pane::PromptBar: bar->take_focus(); break;
    case Pane::DownloadStrip: {
      // Its first control that takes the focus from the keyboard, or the strip itself.
      QWidget* target = strip;
      // The focus chain is a ring through the whole window, so the walk ends on returning to the
      // strip, and widgets outside it must be skipped. It runs forward for either direction, so
      // going backward also lands on the first control.
      for (QWidget* w = strip->nextInFocusChain(); w && w != strip; w = w->nextInFocusChain()) {
        // TabFocus is one bit of the policy: StrongFocus contains it, ClickFocus does not.
        if (strip->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
          target = w;
          break;
        }
      }
      target->setFocus(Qt::TabFocusReason);
      break;
    }
  }
}

void install_browser_keys(ShellWindow* window) {
  for (const window_behaviour::KeyBinding& binding : window_behaviour::key_bindings()) {
    auto* shortcut = new QShortcut(sequence_of(binding.chord), window);
    // The signal connected below reports changes only, so the starting state has to be set here.
    shortcut->setEnabled(window_behaviour::binding_active(binding, window->full_screen()->page_holds()));
    QObject::connect(shortcut, &QShortcut::activated, window, [window, action = binding.action] {
      perform_browser_action(window, action);
    });
    // With the shortcut as context, the connection ends when the shortcut is destroyed. The
    // binding is captured by copy because the lambda outlives the loop.
    QObject::connect(window->full_screen(), &FullScreenControl::page_holds_changed, shortcut,
                     [shortcut, binding](bool page_holds) {
                       shortcut->setEnabled(window_behaviour::binding_active(binding, page_holds));
                     });
  }
  filter_engine_input(window->view(), new HistoryButtonFilter(window));
}

namespace {

// Puts a filter on each input widget that the engine gives the view, as it arrives.
class EngineInputWatch : public QObject {
 public:
  // The filter is the parent, so the watch cannot outlive the object that filter_ points to.
  EngineInputWatch(QWebEngineView* view, QObject* filter) : QObject(filter), filter_(filter) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      // A child may still be under construction when ChildAdded arrives, so only QObject's own
      // calls are made on it.
      if (child->isWidgetType()) child->installEventFilter(filter_);
    }
    // The watch only observes; true would keep the event from the view.
    return false;
  }

 private:
  QObject* filter_;
};

}  // namespace

void filter_engine_input(QWebEngineView* view, QObject* filter) {
  view->installEventFilter(filter);
  // Children already present sent their ChildAdded before the watch existed, so they get the
  // filter here.
  for (QObject* child : view->children())
    if (child->isWidgetType()) child->installEventFilter(filter);
  new EngineInputWatch(view, filter);
}

}  // namespace oru::shell
