// Downloads of one window's page: the engine's requests carried out under the rules of the
// downloads core (who asked, the gate, the safe name, the folder, the temporary folder, the
// tracker's lifecycle), shown in the download strip.
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <deque>
#include <unordered_map>

#include "downloads/download_folder.h"
#include "downloads/file_name.h"
#include "downloads/gate.h"
#include "downloads/initiator.h"
#include "downloads/interrupt_reason.h"
#include "downloads/messages.h"
#include "downloads/staging.h"
#include "downloads/tracker.h"
#include "window_shell/web_page.h"
#include "window_shell/download_strip.h"
#include "window_shell/engine_address.h"
#include "window_shell/full_screen.h"
#include "window_shell/main_window.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

using downloads::Admission;
using downloads::DownloadId;
using downloads::Language;
using downloads::RowKey;

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Which document asked for which address lately, as the engine reports the requests of
// documents and frames (a download's request among them), and whether the page has held a frame
// of another origin. The engine tells a download's requester nowhere else. The latter is never
// forgotten: Qt gives no sure sign of a new top-level document (a download's own request looks
// like one), and a frame of another origin may stay across the site's own moves in history.
class RequesterLog : public QWebEngineUrlRequestInterceptor {
 public:
  RequesterLog(QWebEnginePage* page, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), page_(page) {}

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const auto type = info.resourceType();
    if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
      return;
    const std::string address = address_text(info.requestUrl());
    const std::string requester = address_text(info.initiator());
    if (type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame &&
        downloads::frame_of_other_origin(address, requester, address_text(page_->url())))
      frames_of_other_origins_ = true;
    std::erase_if(recent_, [&](const auto& entry) { return entry.first == address; });
    recent_.emplace_back(address, requester);
    if (recent_.size() > kKept) recent_.pop_front();
  }

  std::optional<std::string> requester_of(const std::string& address) const {
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
      if (it->first == address) return it->second;
    return std::nullopt;
  }
  bool frames_of_other_origins() const { return frames_of_other_origins_; }

 private:
  static constexpr std::size_t kKept = 64;
  QWebEnginePage* page_;
  std::deque<std::pair<std::string, std::string>> recent_;
  bool frames_of_other_origins_ = false;
};

// The player's clicks and key presses in the page, for the gate.
class PlayerInput : public QObject {
 public:
  PlayerInput(std::function<void()> acted, QObject* parent) : QObject(parent), acted_(std::move(acted)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin ||
        (type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat()))
      acted_();
    return false;
  }

 private:
  std::function<void()> acted_;
};

// An accepted download: where its files are while it runs.
struct Staged {
  QPointer<QWebEngineDownloadRequest> request;
  std::string address;
  std::filesystem::path folder;
  std::string name;       // the safe name; the final one may get a number
  std::string temporary;  // the temporary folder the engine writes in
  downloads::HeldFile hold;
};

class Downloads : public QObject {
 public:
  Downloads(ShellWindow* window, QBoxLayout* layout) : QObject(window), window_(window) {
    language_ = window_language(window);
    strip_ = new DownloadStrip(language_,
                               {
                                   .cancel = [this](RowKey row) { cancel(row); },
                                   .retry = [this](RowKey row) { retry(row); },
                                   .dismiss = [this](RowKey row) { dismiss(row); },
                                   .open_folder = [this](RowKey row) { open_folder(row); },
                                   .dismiss_skipped = [this] { tracker_.dismiss_skipped(); show(); },
                                   .focus_page = [this] { window_->view()->setFocus(Qt::OtherFocusReason); },
                               },
                               window);
    layout->addWidget(strip_);
    clock_.start();
    requesters_ = new RequesterLog(window->page(), this);
    window->page()->setUrlRequestInterceptor(requesters_);
    filter_engine_input(window, new PlayerInput([this] { gate_.player_acted(clock_.elapsed()); }, this));
    connect(window->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* request) { requested(request); });
    connect(window->full_screen(), &FullScreenControl::page_holds_changed, strip_, &DownloadStrip::set_page_full_screen);
    remove_what_earlier_runs_left(window);
  }

  QWidget* strip() const { return strip_; }

  // Downloads still running when the window goes leave no temporary folder behind.
  ~Downloads() override {
    for (auto& [id, staged] : staged_) {
      if (staged.request) {
        staged.request->disconnect(this);
        staged.request->cancel();
      }
      staged.hold.release();
      downloads::discard(staged.folder, staged.temporary);
    }
  }

 private:
  // A run that ended while a download ran (killed, the machine gone down) left its temporary
  // folder: the next start removes those, on the blocking pool, as the folder may be slow.
  void remove_what_earlier_runs_left(ShellWindow* window) {
    auto state = window->app_state();
    if (!state) return;
    spawn_blocking(AppHandle{state}, [language = language_] {
      if (auto folder = downloads::download_folder(language)) downloads::remove_abandoned_temporaries(*folder);
    });
  }

  void show() { strip_->show_rows(tracker_); }

  void requested(QWebEngineDownloadRequest* request) {
    if (request->page() != window_->page()) return;  // another window's; not accepting rejects it
    const DownloadId id = request->id();
    const std::string address = address_text(request->url());
    const downloads::Placement placement = tracker_.place(id, address, clock_.elapsed());
    if (placement.kind == downloads::Placement::Restarted) return restarted(request);
    const auto initiator = placement.kind == downloads::Placement::Retry
                               ? downloads::Initiator::Player
                               : downloads::initiator_of(address, requesters_->requester_of(address),
                                                         address_text(window_->page()->url()),
                                                         requesters_->frames_of_other_origins());
    const Admission admission = gate_.admit(address, initiator, clock_.elapsed());
    if (admission != Admission::Start) {
      // A frame's attempt without the player says nothing: the strip is not the frame's to fill.
      if (admission == Admission::NoGesture) return;
      if (placement.row) tracker_.cancel(*placement.row);
      tracker_.skipped();
      return show();
    }
    const std::string name = downloads::safe_file_name(request->suggestedFileName().toStdString());
    RowKey row = 0;
    if (placement.row) {
      row = *placement.row;
      tracker_.retried(row, id);
    } else {
      row = tracker_.started(id, address, name);
    }
    show();

    auto fail = [&](const std::string& reason) {
      gate_.finished(address);
      tracker_.failed(row, reason);
      show();
    };
    auto folder = downloads::download_folder(language_);
    if (!folder) return fail(folder.error());
    if (auto prepared = downloads::prepare_folder(*folder, language_); !prepared) return fail(prepared.error());
    auto temporary = downloads::reserve_temporary(*folder, name, language_);
    if (!temporary) return fail(temporary.error());
    auto hold = downloads::hold_temporary(*folder, *temporary, language_);
    if (!hold) {
      downloads::discard(*folder, *temporary);
      return fail(hold.error());
    }
    staged_.insert_or_assign(id, Staged{nullptr, address, *folder, name, *temporary, std::move(*hold)});
    follow(staged_.at(id), request);
  }

  // The engine starts a download that the connection lost again from the beginning and asks
  // once more, with a new request of the same id: it goes on in the same temporary folder.
  void restarted(QWebEngineDownloadRequest* request) {
    auto it = staged_.find(request->id());
    if (it == staged_.end()) return;
    if (it->second.request) it->second.request->disconnect(this);
    follow(it->second, request);
  }

  void follow(Staged& staged, QWebEngineDownloadRequest* request) {
    staged.request = request;
    // The engine keeps files of its own beside the download (a ".download" one, also after some
    // failures): inside the temporary folder they go with it.
    request->setDownloadDirectory(q(downloads::path_text(downloads::temporary_folder(staged.folder, staged.temporary))));
    request->setDownloadFileName(q(staged.name));
    auto progress = [this, request] {
      const qint64 total = request->totalBytes();
      tracker_.progress(request->id(), static_cast<std::uint64_t>(std::max<qint64>(0, request->receivedBytes())),
                        total > 0 ? std::optional<std::uint64_t>(total) : std::nullopt);
      show();
    };
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, progress);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, progress);
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request] { finished(request); });
    // The engine keeps an interrupted download for a later resumption that this window does not
    // offer: cancel it, so that its files go and it ends.
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, [this, request](auto state) {
      if (state != QWebEngineDownloadRequest::DownloadInterrupted) return;
      if (tracker_.interrupted(request->id(), downloads::failure_of_interrupt_reason(request->interruptReason())))
        request->cancel();
    });
    request->accept();
  }

  void finished(QWebEngineDownloadRequest* request) {
    auto it = staged_.find(request->id());
    if (it == staged_.end() || it->second.request != request || !request->isFinished()) return;
    Staged staged = std::move(it->second);
    staged_.erase(it);
    request->disconnect(this);
    gate_.finished(staged.address);
    const auto state = request->state();
    const downloads::EngineEnd end = state == QWebEngineDownloadRequest::DownloadCompleted ? downloads::EngineEnd::Completed
                                     : state == QWebEngineDownloadRequest::DownloadCancelled
                                         ? downloads::EngineEnd::Cancelled
                                         : downloads::EngineEnd::Interrupted;
    const downloads::Ending ending =
        tracker_.ended(request->id(), end, downloads::failure_of_interrupt_reason(request->interruptReason()));
    staged.hold.release();
    if (ending.kind == downloads::Ending::Publish && ending.row) {
      auto published = downloads::publish(staged.folder, staged.temporary, staged.name, language_);
      if (published)
        tracker_.saved(*ending.row, *published, downloads::path_text(staged.folder));
      else
        tracker_.failed(*ending.row, published.error());
    }
    downloads::discard(staged.folder, staged.temporary);
    show();
  }

  void cancel(RowKey row) {
    if (auto id = tracker_.cancel(row)) cancel_in_engine(*id);
    show();
  }

  // No download runs without its line: a line that goes takes its download with it.
  void dismiss(RowKey row) {
    if (auto id = tracker_.dismiss(row)) cancel_in_engine(*id);
    show();
  }

  void cancel_in_engine(DownloadId id) {
    auto it = staged_.find(id);
    if (it != staged_.end() && it->second.request) it->second.request->cancel();
  }

  // The same address once more, through the engine, as the page first asked for it.
  void retry(RowKey row) {
    if (auto again = tracker_.retry(row, clock_.elapsed())) {
      window_->page()->download(QUrl::fromEncoded(QByteArray::fromStdString(again->address)), q(again->name));
      // The engine may never ask (the address no longer answers): the line fails again then.
      QTimer::singleShot(downloads::kRetryWaitMs, Qt::PreciseTimer, this, [this] {
        if (tracker_.expire_retries(clock_.elapsed())) show();
      });
    }
    show();
  }

  void open_folder(RowKey row) {
    const auto& rows = tracker_.rows();
    auto it = std::find_if(rows.begin(), rows.end(), [&](const downloads::Row& r) { return r.key == row; });
    const auto& open = window_->page()->handlers().open_folder;
    if (it != rows.end() && open) open(it->folder);
  }

  ShellWindow* window_;
  Language language_ = Language::English;
  DownloadStrip* strip_ = nullptr;
  RequesterLog* requesters_ = nullptr;
  downloads::DownloadGate gate_;
  downloads::DownloadTracker tracker_;
  QElapsedTimer clock_;
  std::unordered_map<DownloadId, Staged> staged_;
};

}  // namespace

QWidget* attach_downloads(ShellWindow* window, QBoxLayout* layout) { return (new Downloads(window, layout))->strip(); }

}  // namespace oru::shell
