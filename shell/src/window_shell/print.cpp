// The print preview for the page.
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QWebEngineView>

#include "window_shell/player_acts.h"
#include "window_shell/print.h"

namespace oru::shell {

namespace {

// Enough for print; a printer of a finer resolution gets the page scaled up.
constexpr int kMostDotsPerInch = 300;

}  // namespace

PrintControl::PrintControl(QWidget* window, QWebEngineView* view, const PlayerActsWatch* acts)
    : QObject(window), window_(window), view_(view), acts_(acts), pages_(new QPdfDocument(this)) {}

PrintControl::~PrintControl() { delete preview_.data(); }


void PrintControl::request(const window_behaviour::PrintRequest& request) {
  const window_behaviour::PrintState state{printer_ != nullptr, last_dismissed_};
  const auto now = window_behaviour::Clock::now();
  if (window_behaviour::answer_print(request, state, acts_->acts(), now) !=
      window_behaviour::PrintAnswer::ShowDialog)
    return;
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  auto* preview = new QPrintPreviewDialog(printer_.get(), window_);
  preview_ = preview;
  preview->setAttribute(Qt::WA_DeleteOnClose);
  // Not modal: a window blocked by a modal dialog cannot be closed.
  preview->setWindowModality(Qt::NonModal);
  connect(preview, &QPrintPreviewDialog::paintRequested, this, &PrintControl::paint);
  connect(preview, &QDialog::finished, this, [this] { last_dismissed_ = window_behaviour::Clock::now(); });
  // The preview paints on the printer until it is gone.
  connect(preview, &QObject::destroyed, this, [this] {
    printer_.reset();
    laying_out_.reset();
    pages_->close();
    pages_bytes_.reset();
  });
  // Qt's default is a strip of toolbar; a browser's preview takes most of the window.
  preview->resize(window_->size() * 0.8);
  lay_out(printer_->pageLayout());
  preview->show();
}

void PrintControl::lay_out(const QPageLayout& layout) {
  laying_out_ = layout;
  QPointer<PrintControl> self(this);
  view_->page()->printToPdf(
      [self, layout](const QByteArray& pdf) {
        if (!self || !self->preview_ || !self->laying_out_ || !self->laying_out_->isEquivalentTo(layout))
          return;
        self->laying_out_.reset();
        self->pages_->close();
        self->pages_bytes_ = std::make_unique<QBuffer>();
        self->pages_bytes_->setData(pdf);
        self->pages_bytes_->open(QIODevice::ReadOnly);
        self->pages_->load(self->pages_bytes_.get());
        self->pages_layout_ = layout;
        // The dialog shows its pages in its one preview widget.
        if (auto* pages = self->preview_->findChild<QPrintPreviewWidget*>()) pages->updatePreview();
      },
      layout);
}

void PrintControl::paint(QPrinter* printer) {
  const QPageLayout layout = printer->pageLayout();
  const bool laid_out = pages_->status() == QPdfDocument::Status::Ready && pages_layout_.isEquivalentTo(layout);
  if (!laid_out) {
    if (!laying_out_ || !laying_out_->isEquivalentTo(layout)) lay_out(layout);
    return;  // a blank page until the engine has laid the page out
  }
  QPainter painter(printer);
  // The PDF's pages are whole sheets; the printer paints from the corner of its printable area.
  const QRect sheet = printer->paperRect(QPrinter::DevicePixel).toRect();
  const QRect printable = printer->pageRect(QPrinter::DevicePixel).toRect();
  const QRect target(sheet.topLeft() - printable.topLeft(), sheet.size());
  const double scale = std::min(1.0, double(kMostDotsPerInch) / printer->resolution());
  const QSize image_size = (QSizeF(target.size()) * scale).toSize();
  for (int page = 0; page < pages_->pageCount(); ++page) {
    if (page > 0) printer->newPage();
    painter.drawImage(target, pages_->render(page, image_size));
  }
}

}  // namespace oru::shell
