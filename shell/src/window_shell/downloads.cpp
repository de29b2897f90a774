// Downloads of one window's page: the engine's requests carried out under the rules of the
// downloads core (gate, safe name, folder, temporary folder), and a small strip at the bottom of
// the window that says what happens. The strip never takes the keyboard focus.
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <deque>

#include "downloads/download_folder.h"
#include "downloads/file_name.h"
#include "downloads/gate.h"
#include "downloads/interrupt_reason.h"
#include "downloads/messages.h"
#include "downloads/staging.h"
#include "window_shell/internal.h"

namespace oru::shell {

namespace {

using downloads::Failure;
using downloads::Language;

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

template <typename W>
W* unfocusable(W* widget) {
  widget->setFocusPolicy(Qt::NoFocus);
  return widget;
}

// One line of the strip: what a download is doing, its progress, and on success the folder action.
struct StripRow {
  QWidget* widget = nullptr;
  QLabel* text = nullptr;
  QProgressBar* progress = nullptr;
  QPushButton* open_folder = nullptr;
  bool finished = false;
};

// How many lines the strip keeps; the oldest finished one goes first.
constexpr std::size_t kMaxRows = 4;

class DownloadStrip : public QFrame {
 public:
  DownloadStrip(Language language, std::function<void(const std::string&)> open_folder, QWidget* parent)
      : QFrame(parent), language_(language), open_folder_(std::move(open_folder)) {
    setObjectName("downloads");
    setAccessibleName(q(downloads::strip_name(language)));
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(
        "QFrame#downloads { background: #1e1e26; border-top: 1px solid #34343f; }"
        "QLabel { color: #e8e8ee; }"
        "QPushButton { color: #e8e8ee; background: #2d2d3a; border: 1px solid #474757; border-radius: 3px;"
        " padding: 2px 10px; }"
        "QPushButton:hover { background: #3a3a4a; }"
        "QProgressBar { background: #2d2d3a; border: none; max-height: 4px; }"
        "QProgressBar::chunk { background: #9289fe; }");
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 4, 6, 4);
    rows_layout_ = new QVBoxLayout();
    rows_layout_->setSpacing(2);
    skipped_ = new QLabel(this);
    skipped_->hide();
    rows_layout_->addWidget(skipped_);
    outer->addLayout(rows_layout_, 1);
    auto* close = unfocusable(new QPushButton(QStringLiteral("×"), this));
    close->setAccessibleName(q(downloads::close_label(language)));
    close->setToolTip(close->accessibleName());
    connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
    outer->addWidget(close, 0, Qt::AlignTop);
    hide();
  }

  Language language() const { return language_; }

  // While a page holds full screen the strip keeps out of its way, and comes back after.
  void set_page_full_screen(bool on) {
    page_full_screen_ = on;
    show_when_due();
  }

  std::shared_ptr<StripRow> add_row(const std::string& text) {
    if (rows_.size() >= kMaxRows) {
      auto oldest = std::find_if(rows_.begin(), rows_.end(), [](const auto& row) { return row->finished; });
      if (oldest != rows_.end()) {
        delete (*oldest)->widget;
        rows_.erase(oldest);
      }
    }
    auto row = std::make_shared<StripRow>();
    row->widget = new QWidget(this);
    auto* line = new QHBoxLayout(row->widget);
    line->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout();
    column->setSpacing(1);
    row->text = new QLabel(q(text), row->widget);
    row->text->setTextFormat(Qt::PlainText);
    row->progress = new QProgressBar(row->widget);
    row->progress->setTextVisible(false);
    // In thousandths, so that large files fit an int; never the busy form, whose animation
    // would keep the window drawing.
    row->progress->setRange(0, 1000);
    row->progress->setValue(0);
    column->addWidget(row->text);
    column->addWidget(row->progress);
    line->addLayout(column, 1);
    row->open_folder = unfocusable(new QPushButton(q(downloads::open_folder_label(language_)), row->widget));
    row->open_folder->hide();
    line->addWidget(row->open_folder);
    rows_layout_->addWidget(row->widget);
    rows_.push_back(row);
    present(true);
    return row;
  }

  void show_progress(StripRow& row, const std::string& text, qint64 received, qint64 total) {
    row.text->setText(q(text));
    if (total > 0) row.progress->setValue(static_cast<int>(std::min<qint64>(received, total) * 1000 / total));
  }

  void show_saved(StripRow& row, const std::string& text, const std::filesystem::path& folder) {
    finish(row, text);
    connect(row.open_folder, &QPushButton::clicked, this, [this, folder = downloads::path_text(folder)] {
      if (open_folder_) open_folder_(folder);
    });
    row.open_folder->show();
  }

  void show_failed(StripRow& row, const std::string& text) { finish(row, text); }

  void count_skipped() {
    ++skipped_count_;
    skipped_->setText(q(downloads::skipped_text(skipped_count_, language_)));
    skipped_->show();
    present(true);
  }

 private:
  void present(bool on) {
    present_ = on;
    show_when_due();
  }

  void show_when_due() { setVisible(present_ && !page_full_screen_); }

  // The outcome shows even when the strip was dismissed while the download ran.
  void finish(StripRow& row, const std::string& text) {
    row.finished = true;
    row.text->setText(q(text));
    row.progress->hide();
    present(true);
  }

  // Hides the strip and forgets what is over; running downloads stay listed for the next show.
  void dismiss() {
    for (auto it = rows_.begin(); it != rows_.end();) {
      if ((*it)->finished) {
        delete (*it)->widget;
        it = rows_.erase(it);
      } else {
        ++it;
      }
    }
    skipped_count_ = 0;
    skipped_->hide();
    present(false);
  }

  Language language_;
  std::function<void(const std::string&)> open_folder_;
  QVBoxLayout* rows_layout_ = nullptr;
  QLabel* skipped_ = nullptr;
  std::deque<std::shared_ptr<StripRow>> rows_;
  std::uint64_t skipped_count_ = 0;
  bool present_ = false;  // it has something to say and was not dismissed
  bool page_full_screen_ = false;
};

// A download that was accepted: where it goes and what is left to clean up.
struct Running {
  QPointer<QWebEngineDownloadRequest> request;
  std::string address;
  std::filesystem::path folder;
  std::string name;       // the safe name; the final one may get a number
  std::string temporary;  // the temporary folder the engine writes in
  std::shared_ptr<StripRow> row;
  std::optional<Failure> interruption;  // why the engine stopped it, before it was cancelled
};

class Downloads : public QObject {
 public:
  Downloads(ShellWindow* window, QBoxLayout* layout)
      : QObject(window), window_(window) {
    const Language language = downloads::language_of_locale(QLocale::system().name().toStdString());
    const auto& open_folder = window->page()->handlers().open_folder;
    strip_ = new DownloadStrip(language, open_folder, window);
    layout->addWidget(strip_);
    clock_.start();
    connect(window->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* request) { requested(request); });
    connect(window->full_screen(), &FullScreenControl::page_holds_changed, strip_, &DownloadStrip::set_page_full_screen);
  }

  // Downloads still running when the window goes leave no temporary folder behind.
  ~Downloads() override {
    for (auto& [id, running] : running_) {
      if (running.request) {
        running.request->disconnect(this);
        running.request->cancel();
      }
      downloads::discard(running.folder, running.temporary);
    }
  }

 private:
  void requested(QWebEngineDownloadRequest* request) {
    if (request->page() != window_->page()) return;  // another window's; not accepting rejects it
    if (auto it = running_.find(request->id()); it != running_.end()) return restarted(it->second, request);
    const std::string address = address_text(request->url());
    if (gate_.admit(address, clock_.elapsed()) != downloads::Admission::Start) {
      strip_->count_skipped();
      return;
    }
    const Language language = strip_->language();
    const std::string name = downloads::safe_file_name(request->suggestedFileName().toStdString());
    auto row = strip_->add_row(downloads::progress_text(name, 0, std::nullopt, language));

    auto fail = [&](const std::string& reason) {
      gate_.finished(address);
      strip_->show_failed(*row, downloads::failed_text(name, reason, language));
    };
    auto folder = downloads::download_folder(language);
    if (!folder) return fail(folder.error());
    if (auto prepared = downloads::prepare_folder(*folder, language); !prepared) return fail(prepared.error());
    auto temporary = downloads::reserve_temporary(*folder, name, language);
    if (!temporary) return fail(temporary.error());

    auto it = running_.emplace(request->id(), Running{nullptr, address, *folder, name, *temporary, row}).first;
    follow(it->second, request);
  }

  // The engine starts a download that the connection lost again from the beginning and asks
  // once more, with a new request of the same id: it goes on in the same temporary folder.
  void restarted(Running& running, QWebEngineDownloadRequest* request) {
    if (running.request) running.request->disconnect(this);
    follow(running, request);
  }

  void follow(Running& running, QWebEngineDownloadRequest* request) {
    running.request = request;
    // The engine keeps files of its own beside the download (a ".download" one, also after some
    // failures): inside the temporary folder they go with it.
    request->setDownloadDirectory(q(downloads::path_text(downloads::temporary_folder(running.folder, running.temporary))));
    request->setDownloadFileName(q(running.name));
    auto progress = [this, request] {
      auto it = running_.find(request->id());
      if (it == running_.end() || it->second.request != request) return;
      const qint64 total = request->totalBytes();
      const auto received = static_cast<std::uint64_t>(std::max<qint64>(0, request->receivedBytes()));
      strip_->show_progress(*it->second.row,
                            downloads::progress_text(it->second.name, received,
                                                     total > 0 ? std::optional<std::uint64_t>(total) : std::nullopt,
                                                     strip_->language()),
                            request->receivedBytes(), total);
    };
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, progress);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, progress);
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request] { finished(request); });
    // The engine keeps an interrupted download for a later resumption that this window does not
    // offer: cancel it, so that its files go and it ends.
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, [this, request](auto state) {
      auto it = running_.find(request->id());
      if (state != QWebEngineDownloadRequest::DownloadInterrupted || it == running_.end()) return;
      it->second.interruption = downloads::failure_of_interrupt_reason(request->interruptReason());
      request->cancel();
    });
    request->accept();
  }

  void finished(QWebEngineDownloadRequest* request) {
    auto it = running_.find(request->id());
    if (it == running_.end() || it->second.request != request || !request->isFinished()) return;
    Running running = std::move(it->second);
    running_.erase(it);
    request->disconnect(this);
    gate_.finished(running.address);
    const Language language = strip_->language();
    if (request->state() == QWebEngineDownloadRequest::DownloadCompleted) {
      auto published = downloads::publish(running.folder, running.temporary, running.name, language);
      if (published) {
        strip_->show_saved(*running.row, downloads::saved_text(*published, language), running.folder);
        return;
      }
      downloads::discard(running.folder, running.temporary);
      strip_->show_failed(*running.row, downloads::failed_text(running.name, published.error(), language));
      return;
    }
    downloads::discard(running.folder, running.temporary);
    // Cancelled by the engine after its interruption, the interruption is the reason.
    const Failure failure = running.interruption.value_or(
        downloads::failure_of_interrupt_reason(request->state() == QWebEngineDownloadRequest::DownloadCancelled
                                                   ? QWebEngineDownloadRequest::UserCanceled
                                                   : request->interruptReason()));
    strip_->show_failed(*running.row,
                        downloads::failed_text(running.name, downloads::failure_text(failure, language), language));
  }

  ShellWindow* window_;
  DownloadStrip* strip_ = nullptr;
  downloads::DownloadGate gate_;
  QElapsedTimer clock_;
  std::unordered_map<quint32, Running> running_;  // by the engine's download id
};

}  // namespace

void attach_downloads(ShellWindow* window, QBoxLayout* layout) { new Downloads(window, layout); }

}  // namespace oru::shell
