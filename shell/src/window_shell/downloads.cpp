// Downloads of one window's page: the engine's requests carried out under the rules of the
// downloads core (who asked, the gate, the safe name, the folder, the temporary folder, the
// tracker's lifecycle), shown in the download strip.
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <unordered_map>

#include "downloads/download_folder.h"
#include "downloads/interrupt_reason.h"
#include "downloads/messages.h"
#include "downloads/page_downloads.h"
#include "downloads/staging.h"
#include "window_shell/download_strip.h"
#include "window_shell/engine_address.h"
#include "window_shell/full_screen.h"
#include "window_shell/main_window.h"
#include "window_shell/press_filter.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

using downloads::DownloadId;
using downloads::Language;
using downloads::RowKey;

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Reports the requests of the page's documents and frames, which name their requester: the
// engine tells a download's requester nowhere else.
class RequesterLog : public QWebEngineUrlRequestInterceptor {
 public:
  RequesterLog(QWebEnginePage* page, downloads::RequestLog& log, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), page_(page), log_(log) {}

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const auto type = info.resourceType();
    if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
      return;
    log_.requested(type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame, address_text(info.requestUrl()),
                   address_text(info.initiator()), address_text(page_->url()));
  }

 private:
  QWebEnginePage* page_;
  downloads::RequestLog& log_;
};

// An accepted download: where its files are while it runs.
struct Staged {
  QPointer<QWebEngineDownloadRequest> request;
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
                                   .dismiss_skipped = [this] { downloads_.tracker().dismiss_skipped(); show(); },
                                   .focus_page = [this] { window_->view()->setFocus(Qt::OtherFocusReason); },
                               },
                               window);
    layout->addWidget(strip_);
    clock_.start();
    window->page()->setUrlRequestInterceptor(new RequesterLog(window->page(), downloads_.requests(), this));
    filter_engine_input(window->view(), new PressFilter(this, [this](window_behaviour::Press press) {
      if (press == window_behaviour::Press::Act) downloads_.player_acted(clock_.elapsed());
    }));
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

  void show() { strip_->show_rows(downloads_.tracker()); }

  void requested(QWebEngineDownloadRequest* request) {
    if (request->page() != window_->page()) return;  // another window's; not accepting rejects it
    const DownloadId id = request->id();
    const downloads::RequestAnswer answer =
        downloads_.requested(id, address_text(request->url()), request->suggestedFileName().toStdString(),
                             address_text(window_->page()->url()), clock_.elapsed());
    switch (answer.kind) {
      case downloads::RequestAnswer::Ignore: return;
      case downloads::RequestAnswer::Refuse: return show();
      case downloads::RequestAnswer::Restart: return restarted(request);
      case downloads::RequestAnswer::Start: break;
    }
    show();
    auto fail = [&](const std::string& reason) {
      downloads_.staging_failed(id, reason);
      show();
    };
    auto folder = downloads::download_folder(language_);
    if (!folder) return fail(folder.error());
    if (auto prepared = downloads::prepare_folder(*folder, language_); !prepared) return fail(prepared.error());
    auto temporary = downloads::reserve_temporary(*folder, answer.name, language_);
    if (!temporary) return fail(temporary.error());
    auto hold = downloads::hold_temporary(*folder, *temporary, language_);
    if (!hold) {
      downloads::discard(*folder, *temporary);
      return fail(hold.error());
    }
    staged_.insert_or_assign(id, Staged{nullptr, *folder, answer.name, *temporary, std::move(*hold)});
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
      downloads_.progress(request->id(), request->receivedBytes(), request->totalBytes());
      show();
    };
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, progress);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, progress);
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, request] { finished(request); });
    // The engine keeps an interrupted download for a later resumption that this window does not
    // offer: cancel it, so that its files go and it ends.
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, [this, request](auto state) {
      if (state != QWebEngineDownloadRequest::DownloadInterrupted) return;
      if (downloads_.tracker().interrupted(request->id(), downloads::failure_of_interrupt_reason(request->interruptReason())))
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
    const auto state = request->state();
    const downloads::EngineEnd end = state == QWebEngineDownloadRequest::DownloadCompleted ? downloads::EngineEnd::Completed
                                     : state == QWebEngineDownloadRequest::DownloadCancelled
                                         ? downloads::EngineEnd::Cancelled
                                         : downloads::EngineEnd::Interrupted;
    const downloads::Ending ending =
        downloads_.ended(request->id(), end, downloads::failure_of_interrupt_reason(request->interruptReason()));
    staged.hold.release();
    if (ending.kind == downloads::Ending::Publish && ending.row) {
      auto published = downloads::publish(staged.folder, staged.temporary, staged.name, language_);
      if (published)
        downloads_.tracker().saved(*ending.row, *published, downloads::path_text(staged.folder));
      else
        downloads_.tracker().failed(*ending.row, published.error());
    }
    downloads::discard(staged.folder, staged.temporary);
    show();
  }

  void cancel(RowKey row) {
    if (auto id = downloads_.tracker().cancel(row)) cancel_in_engine(*id);
    show();
  }

  // No download runs without its line: a line that goes takes its download with it.
  void dismiss(RowKey row) {
    if (auto id = downloads_.tracker().dismiss(row)) cancel_in_engine(*id);
    show();
  }

  void cancel_in_engine(DownloadId id) {
    auto it = staged_.find(id);
    if (it != staged_.end() && it->second.request) it->second.request->cancel();
  }

  // The same address once more, through the engine, as the page first asked for it.
  void retry(RowKey row) {
    if (auto again = downloads_.tracker().retry(row, clock_.elapsed())) {
      window_->page()->download(QUrl::fromEncoded(QByteArray::fromStdString(again->address)), q(again->name));
      // The engine may never ask (the address no longer answers): the line fails again then.
      QTimer::singleShot(downloads::kRetryWaitMs, Qt::PreciseTimer, this, [this] {
        if (downloads_.tracker().expire_retries(clock_.elapsed())) show();
      });
    }
    show();
  }

  void open_folder(RowKey row) {
    const auto folder = downloads_.folder_to_open(row);
    const auto& open = window_->page()->handlers().open_folder;
    if (folder && open) open(*folder);
  }

  ShellWindow* window_;
  Language language_ = Language::English;
  DownloadStrip* strip_ = nullptr;
  downloads::PageDownloads downloads_;
  QElapsedTimer clock_;
  std::unordered_map<DownloadId, Staged> staged_;
};

}  // namespace

QWidget* attach_downloads(ShellWindow* window, QBoxLayout* layout) { return (new Downloads(window, layout))->strip(); }

}  // namespace oru::shell
