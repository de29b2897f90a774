// The system's print dialog for the page.
#include <QPrintDialog>
#include <QPrinter>

#include "window_shell/internal.h"

namespace oru::shell {

PrintControl::PrintControl(ShellWindow* window) : QObject(window), window_(window) {
  connect(window->view(), &QWebEngineView::printFinished, this, [this](bool) { printer_.reset(); });
}

PrintControl::~PrintControl() { delete dialog_.data(); }

void PrintControl::request(const window_behaviour::PrintRequest& request) {
  const window_behaviour::PrintState state{printer_ != nullptr, last_dismissed_};
  const auto now = window_behaviour::Clock::now();
  if (window_behaviour::answer_print(request, state, window_->player_acts()->acts(), now) !=
      window_behaviour::PrintAnswer::ShowDialog)
    return;
  printer_ = std::make_unique<QPrinter>();
  auto* dialog = new QPrintDialog(printer_.get(), window_);
  dialog_ = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Not modal: a window blocked by a modal dialog cannot be closed.
  dialog->setWindowModality(Qt::NonModal);
  connect(dialog, &QDialog::finished, this, [this](int result) {
    if (result == QDialog::Accepted) {
      window_->view()->print(printer_.get());
      return;
    }
    printer_.reset();
    last_dismissed_ = window_behaviour::Clock::now();
  });
  dialog->show();
}

}  // namespace oru::shell
