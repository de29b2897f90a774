// Page zoom: Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl with the mouse wheel step through the zoom
// steps, the percentage shows for a moment at each change, and the site's zoom is kept in the
// data folder for the next start.
#include <QShortcut>
#include <QWebEngineView>
#include <QWheelEvent>

#include "config/folders.h"
#include "files/newest_writer.h"
#include "window_behaviour/hints.h"
#include "window_behaviour/zoom.h"
#include "window_shell/app_state.h"
#include "window_shell/engine_address.h"
#include "window_shell/main_window.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

namespace behaviour = window_behaviour;

class PageZoom : public QObject {
 public:
  explicit PageZoom(ShellWindow* window) : QObject(window), window_(window) {
    if (const std::shared_ptr<AppState> app = window->app_state())
      if (auto folder = config::data_folder(app->context.config.identifier)) {
        const std::filesystem::path file = *folder / std::string(behaviour::kZoomFileName);
        writer_ = std::make_shared<files::NewestWriter>(file);
        zoom_ = behaviour::load_zoom(file);
      }
    connect(window->page(), &QWebEnginePage::urlChanged, this, [this](const QUrl& address) {
      key_ = behaviour::zoom_key(address_text(address));
      show_zoom(behaviour::kept_zoom(zoom_, key_));
    });
    // The engine sets its own zoom for each new document; the kept one goes again on top.
    connect(window->page(), &QWebEnginePage::loadFinished, this, [this] { show_zoom(behaviour::kept_zoom(zoom_, key_)); });
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
      connect(new QShortcut(keys, window), &QShortcut::activated, this, [this] { step(1); });
    connect(new QShortcut(QKeySequence(QKeySequence::ZoomOut), window), &QShortcut::activated, this, [this] { step(-1); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), window), &QShortcut::activated, this,
            [this] { change(behaviour::kNormalZoom); });
  }

  ~PageZoom() override {
    // The pool drops what is still queued at the exit: the last change is written here.
    if (writer_) (void)writer_->flush();
  }

  void step(int direction) { change(behaviour::next_zoom(behaviour::zoom_percent(window_->view()->zoomFactor()), direction)); }

 private:
  void show_zoom(int percent) {
    if (window_->view()->zoomFactor() != percent / 100.0) window_->view()->setZoomFactor(percent / 100.0);
  }

  void change(int percent) {
    show_zoom(percent);
    show_notice(window_, behaviour::zoom_text(percent, window_language(window_)), behaviour::kZoomShown);
    if (!key_ || !behaviour::keep_zoom(zoom_, *key_, percent) || !writer_) return;
    writer_->offer(behaviour::encode_zoom(zoom_));
    // A failed write leaves the old file; the next change and the exit try again.
    if (const std::shared_ptr<AppState> app = window_->app_state())
      spawn_blocking(handle_of(app), [writer = writer_] { (void)writer->flush(); });
  }

  ShellWindow* window_;
  std::optional<std::string> key_;  // the shown page's origin, where its zoom is kept
  behaviour::ZoomMap zoom_;
  std::shared_ptr<files::NewestWriter> writer_;  // none when the data folder cannot be named
};

// Ctrl with the mouse wheel zooms the page, as the zoom keys do.
class WheelZoom : public QObject {
 public:
  WheelZoom(QObject* parent, PageZoom* zoom) : QObject(parent), zoom_(zoom) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const behaviour::WheelZoomUse use =
        behaviour::wheel_zoom(wheel->modifiers().testFlag(Qt::ControlModifier), wheel->angleDelta().y());
    if (use.direction) zoom_->step(use.direction);
    return use.zooms;
  }

 private:
  PageZoom* zoom_;
};

}  // namespace

void install_zoom(ShellWindow* window) {
  auto* zoom = new PageZoom(window);
  filter_engine_input(window->view(), new WheelZoom(window->view(), zoom));
}

}  // namespace oru::shell
