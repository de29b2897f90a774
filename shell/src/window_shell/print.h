#pragma once
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "window_behaviour/player_acts.h"

class QBuffer;
class QPdfDocument;
class QPrinter;
class QWebEngineView;

namespace oru::shell {

class PlayerActsWatch;

// The print preview for the page (Ctrl+P, window.print()), as window_behaviour's answer_print
// decides: one at a time. The engine lays the page out as a PDF in the background; the preview
// draws its pages and asks again when the player picks another paper or orientation. Nothing
// waits for the engine: the preview leaves the window free, so that the player can always close
// it, and a layout that arrives after the preview is gone is dropped.
class PrintControl : public QObject {
  Q_OBJECT
 public:
  PrintControl(QWidget* window, QWebEngineView* view, const PlayerActsWatch* acts);
  ~PrintControl() override;
  void request(const window_behaviour::PrintRequest& request);

 private:
  void lay_out(const QPageLayout& layout);
  void paint(QPrinter* printer);

  QWidget* window_;
  QWebEngineView* view_;
  const PlayerActsWatch* acts_;
  std::unique_ptr<QPrinter> printer_;  // present while the preview is up
  QPointer<QWidget> preview_;          // goes before the printer it prints to
  QPdfDocument* pages_;                // the page as last laid out, for pages_layout_
  std::unique_ptr<QBuffer> pages_bytes_;
  QPageLayout pages_layout_;
  std::optional<QPageLayout> laying_out_;  // the layout the engine is working on
  std::optional<window_behaviour::Clock::time_point> last_dismissed_;
};

}  // namespace oru::shell
