// A short note of the program's over the top of the page: the hints how to leave full screen or
// show the pointer, the zoom's percentage, the note after a crash recovery. It is a widget of
// the window, drawn over the page's view, so no page can cover, move or imitate it in its place;
// it takes neither the focus nor the mouse, and goes by itself.
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWebEngineView>

#include "window_shell/app_state.h"
#include "window_shell/main_window.h"
#include "window_shell/page_scripts.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

constexpr int kTopMargin = 16;

class WindowNotice : public QLabel {
 public:
  explicit WindowNotice(ShellWindow* window) : QLabel(window), window_(window) {
    setObjectName("windowNotice");
    setStyleSheet(page_script(page_scripts::File::NoticeStyle));
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide_timer_.setSingleShot(true);
    connect(&hide_timer_, &QTimer::timeout, this, &QWidget::hide);
    // The view moves when the bar or the strip comes and goes, and with the window's size.
    window->view()->installEventFilter(this);
  }

  void show_text(const QString& text, std::chrono::milliseconds shown) {
    setText(text);
    setAccessibleName(text);
    adjustSize();
    place();
    show();
    raise();
    hide_timer_.start(shown);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) place();
    return QLabel::eventFilter(watched, event);
  }

 private:
  void place() {
    const QRect page = window_->view()->geometry();
    move(page.x() + (page.width() - width()) / 2, page.y() + kTopMargin);
  }

  ShellWindow* window_;
  QTimer hide_timer_;
};

}  // namespace

void show_notice(ShellWindow* window, const std::string& text, std::chrono::milliseconds shown) {
  auto* notice = window->findChild<WindowNotice*>("windowNotice", Qt::FindDirectChildrenOnly);
  if (!notice) notice = new WindowNotice(window);
  notice->show_text(QString::fromStdString(text), shown);
}

text::Language window_language(const ShellWindow* window) {
  const std::shared_ptr<AppState> app = window->app_state();
  return text::language_of(app ? preferred_language(handle_of(app)) : std::string());
}

}  // namespace oru::shell
