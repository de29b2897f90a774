// The pages' notifications on the desktop: the engine's notifications, kept by the book and
// carried to the freedesktop notification service (notification_bus_posix.cpp). Icons are
// scaled on the blocking pool.
#include <QPointer>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <unordered_map>

#include "notifications/book.h"
#include "notifications/desktop_service.h"
#include "window_shell/app_state.h"
#include "window_shell/notification_bus_posix.h"
#include "window_shell/platform.h"

namespace oru::shell {

namespace {

// Runs on a worker thread, which QImage allows. The target size already settles the proportions,
// hence IgnoreAspectRatio, and an icon of that size is not resampled. The conversion is needed
// either way, as desktop_image describes the bytes as RGBA8888.
QImage desktop_icon(const QImage& icon) {
  const notifications::IconSize size = notifications::desktop_icon_size(static_cast<std::uint32_t>(icon.width()),
                                                                        static_cast<std::uint32_t>(icon.height()));
  const QSize target(static_cast<int>(size.width), static_cast<int>(size.height));
  const QImage image = target == icon.size() ? icon : icon.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace

// Joins three sides by serial: the engine's notification objects, the book that decides, and the
// bus. Events from the page and the bus enter through report(), and the book's effects come out
// through the carry_out overloads.
class DesktopNotifications : public QObject {
 public:
  DesktopNotifications(const AppHandle& app, QObject* parent) : QObject(parent), app_(app.state) {
    const config::AppConfig& config = app.state->context.config;
    bus_ = new NotificationBus(
        {config.product_name, config.identifier}, [this](const notifications::Event& event) { report(event); },
        [this](notifications::Serial serial) {
          // A null image until the scaled icon is stored; the bus then sends no image hint.
          const auto icon = icons_.find(serial);
          return icon == icons_.end() ? QImage() : icon->second;
        },
        this);
  }

  notifications::Service service() const { return book_.service(); }

  void present(std::unique_ptr<QWebEngineNotification> notification) {
    QWebEngineNotification* page = notification.release();
    // Ownership passes from the unique_ptr to this object as Qt parent, until release() deletes
    // the page earlier.
    page->setParent(this);
    // Incremented first, so serials start at 1 and are not reused when a notification goes.
    const notifications::Serial serial = ++last_serial_;
    // Stored before PageShows is reported, because effects of that report look the page up by
    // serial.
    pages_[serial] = page;
    connect(page, &QWebEngineNotification::closed, this, [this, serial] { report(notifications::PageCloses{serial}); });
    const QImage icon = page->icon();
    report(notifications::PageShows{
        serial, notifications::book_tag(page->origin().toString().toStdString(), page->tag().toStdString()),
        !icon.isNull()});
    if (icon.isNull()) return;
    const AppHandle app = handle_of(app_.lock());
    // The worker only carries this pointer along; it is tested and used back on the UI thread.
    QPointer<DesktopNotifications> self(this);
    spawn_blocking(app, [app, self, serial, icon] {
      QImage scaled = desktop_icon(icon);
      post_to_ui(app, [self, serial, scaled = std::move(scaled)] {
        // The notification may have been released during the scaling. Storing its icon then would
        // leave an entry that no later release() removes.
        if (!self || !self->pages_.count(serial)) return;
        // Must precede IconReady: a Send that follows from it checks icons_ to say whether there
        // is an icon.
        self->icons_[serial] = scaled;
        self->report(notifications::IconReady{serial});
      });
    });
  }

 private:
  void report(const notifications::Event& event) {
    // The state is compared around the whole batch of effects, so the program's callback hears of
    // a change only after they are carried out.
    const notifications::Service before = book_.service();
    for (const notifications::Effect& effect : book_.apply(event))
      std::visit([this](const auto& e) { carry_out(e); }, effect);
    if (book_.service() != before)
      if (const auto state = app_.lock(); state && state->builder.notifications->availability_changed)
        state->builder.notifications->availability_changed(handle_of(state));
  }

  // Null for an unknown serial and also for a page object already deleted, which the QPointer
  // notices; callers treat both alike.
  QWebEngineNotification* page_of(notifications::Serial serial) const {
    const auto it = pages_.find(serial);
    return it == pages_.end() ? nullptr : it->second.data();
  }

  // The page may be emitting closed at this moment, hence deleteLater. Disconnecting first keeps
  // it from reporting again under a forgotten serial, and the entries go even if the page is
  // already gone.
  void release(notifications::Serial serial) {
    if (QWebEngineNotification* page = page_of(serial)) {
      disconnect(page, nullptr, this, nullptr);
      page->deleteLater();
    }
    pages_.erase(serial);
    icons_.erase(serial);
  }

  void carry_out(const notifications::Send& e) {
    QWebEngineNotification* page = page_of(e.serial);
    const auto state = app_.lock();
    if (!page || !state) return;
    const auto& settings = state->builder.notifications;
    // Only whether an icon is ready goes along; the bus fetches the pixels by serial when it
    // builds the call.
    bus_->send({e.serial, e.replaces, page->title().toStdString(), page->message().toStdString(),
                icons_.count(e.serial) > 0,
                settings && settings->default_action_label ? settings->default_action_label(handle_of(state))
                                                           : std::string()});
  }
  void carry_out(const notifications::CloseOnDesktop& e) { bus_->close(e.id); }
  void carry_out(const notifications::ShowInPage& e) {
    if (QWebEngineNotification* page = page_of(e.serial)) page->show();
  }
  // The program's callback gets the activation token before the page's click handler runs. The
  // page is looked up after the callback, so one deleted meanwhile is skipped.
  void carry_out(const notifications::ClickInPage& e) {
    const auto state = app_.lock();
    if (state && state->builder.notifications && state->builder.notifications->clicked)
      state->builder.notifications->clicked(handle_of(state), e.activation_token);
    if (QWebEngineNotification* page = page_of(e.serial)) page->click();
  }
  void carry_out(const notifications::CloseInPage& e) {
    if (QWebEngineNotification* page = page_of(e.serial)) {
      // close() emits closed, which would come back as PageCloses while the book's effects are
      // still being carried out.
      disconnect(page, nullptr, this, nullptr);
      page->close();
    }
    release(e.serial);
  }
  // Unlike CloseInPage, this drops the notification without telling the page that it closed.
  void carry_out(const notifications::Forget& e) { release(e.serial); }

  // Weak, so that this object, which belongs to the profile, does not keep the program's state
  // alive.
  std::weak_ptr<AppState> app_;
  NotificationBus* bus_ = nullptr;
  notifications::NotificationBook book_;
  notifications::Serial last_serial_ = 0;
  std::unordered_map<notifications::Serial, QPointer<QWebEngineNotification>> pages_;
  std::unordered_map<notifications::Serial, QImage> icons_;  // made ready for the desktop
};

void install_notifications(const AppHandle& app, QWebEngineProfile* profile) {
  auto* notifications = new DesktopNotifications(app, profile);
  app.state->notifications = notifications;
  // The presenter may outlast the object; a notification that comes then is destroyed with its
  // unique_ptr.
  QPointer<DesktopNotifications> target(notifications);
  profile->setNotificationPresenter([target](std::unique_ptr<QWebEngineNotification> notification) {
    if (target) target->present(std::move(notification));
  });
}

// False also before install_notifications has run, when there is no object to ask.
bool desktop_notifications_available(const AppHandle& app) {
  const AppState& state = *app.state;
  // Before the service has first answered, a grant would only swallow the page's notifications.
  return state.notifications && state.notifications->service() == notifications::Service::Available;
}

}  // namespace oru::shell
