// The system's print dialog for the page.
#include <QPrintDialog>
#include <QPrinter>

#include "window_shell/internal.h"

namespace oru::shell {

PrintControl::PrintControl(ShellWindow* window) : QObject(window), window_(window) {
  connect(window->view(), &QWebEngineView::printRequested, this, &PrintControl::request);
  connect(window->view(), &QWebEngineView::printFinished, this, [this](bool) { printer_.reset(); });
}

PrintControl::~PrintControl() = default;

void PrintControl::request() {
  // A page that asks again and again gets the one dialog that is open.
  if (printer_) return;
  printer_ = std::make_unique<QPrinter>();
  auto* dialog = new QPrintDialog(printer_.get(), window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [this](int result) {
    if (result == QDialog::Accepted)
      window_->view()->print(printer_.get());
    else
      printer_.reset();
  });
  dialog->open();
}

}  // namespace oru::shell
