// The question when a page's beforeunload handler objects: closing the program or leaving the
// page, said as such, in the player's language, with buttons that say what they do. Qt's own
// asks "Javascript Confirm - <address>" with "OK" and "Cancel", whatever the player was doing.
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineView>

#include "window_shell/app_state.h"
#include "window_shell/main_window.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {
// The engine's question for beforeunload, which it hands to javaScriptConfirm translated.
constexpr const char* kEnginesUnloadQuestion =
    "Are you sure you want to leave this page? Changes that you made may not be saved.";
}  // namespace

bool ShellPage::javaScriptConfirm(const QUrl& origin, const QString& message) {
  QWebEngineView* shown_in = QWebEngineView::forPage(this);
  auto* window = qobject_cast<ShellWindow*>(shown_in ? shown_in->window() : nullptr);
  const std::shared_ptr<AppState> app = window ? window->app_state() : nullptr;
  if (!app || message != QCoreApplication::translate("QWebEnginePage", kEnginesUnloadQuestion))
    return QWebEnginePage::javaScriptConfirm(origin, message);
  if (window->quitting()) return true;
  const bool closing = window->closing();
  const window_behaviour::LeaveQuestion question = window_behaviour::leave_question(
      closing ? window_behaviour::Leaving::CloseProgram : window_behaviour::Leaving::LeavePage, window_language(window),
      app_config(handle_of(app)).product_name);
  QMessageBox box(QMessageBox::Question, QString::fromStdString(question.title), QString::fromStdString(question.text),
                  QMessageBox::NoButton, window);
  box.setTextFormat(Qt::PlainText);
  QPushButton* leave = box.addButton(QString::fromStdString(question.leave), QMessageBox::AcceptRole);
  QPushButton* stay = box.addButton(QString::fromStdString(question.stay), QMessageBox::RejectRole);
  box.setDefaultButton(leave);
  box.setEscapeButton(stay);
  box.exec();
  const bool leaving = box.clickedButton() == leave;
  if (closing && !leaving) window->close_declined();
  return leaving;
}

}  // namespace oru::shell
