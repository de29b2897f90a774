// The pages' notifications on the desktop through the freedesktop Notifications service over
// D-Bus. Every call is asynchronous with a time-out, so a slow or silent service never holds
// the UI thread; icons are scaled on the blocking pool.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <list>

#include "notifications/desktop_text.h"
#include "window_shell/internal.h"

namespace oru::shell::desktop {

// The "image-data" hint: width, height, row stride, alpha, bits per sample, channels, bytes.
struct Image {
  int width = 0, height = 0, stride = 0;
  bool alpha = true;
  int bits_per_sample = 8, channels = 4;
  QByteArray bytes;
};

QDBusArgument& operator<<(QDBusArgument& out, const Image& image) {
  out.beginStructure();
  out << image.width << image.height << image.stride << image.alpha << image.bits_per_sample << image.channels
      << image.bytes;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Image& image) {
  in.beginStructure();
  in >> image.width >> image.height >> image.stride >> image.alpha >> image.bits_per_sample >> image.channels >>
      image.bytes;
  in.endStructure();
  return in;
}

}  // namespace oru::shell::desktop

Q_DECLARE_METATYPE(oru::shell::desktop::Image)

namespace oru::shell {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCallTimeoutMs = 5000;
// The engine hands icons of up to 320 pixels; desktops show far smaller ones.
constexpr int kMaxIconSide = 128;
// Notifications kept at once; the oldest is closed when another comes.
constexpr std::size_t kMaxLiveNotifications = 256;

// The session's bus, if it has one. Without an address in the environment only the bus of the
// user's session manager is tried, never one started for us (libdbus would otherwise launch a
// bus of its own for the display).
QDBusConnection session_bus() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return QDBusConnection::sessionBus();
  const QString user_bus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !QFileInfo(user_bus).exists())
    return QDBusConnection(QStringLiteral("none"));
  return QDBusConnection::connectToBus(QStringLiteral("unix:path=") + user_bus, QStringLiteral("ludora-session"));
}

desktop::Image desktop_image(const QImage& icon) {
  QImage image = icon;
  if (image.width() > kMaxIconSide || image.height() > kMaxIconSide)
    image = image.scaled(kMaxIconSide, kMaxIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  image = image.convertToFormat(QImage::Format_RGBA8888);
  desktop::Image out;
  out.width = image.width();
  out.height = image.height();
  out.stride = static_cast<int>(image.bytesPerLine());
  out.bytes = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return out;
}

// Errors that say there is no service to talk to (rather than a service that failed one call).
bool service_is_gone(const QDBusError& error) {
  switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod: return true;
    default: return false;
  }
}

}  // namespace

class DesktopNotifications : public QObject {
  Q_OBJECT
 public:
  enum class Service { Unknown, Available, Missing };

  DesktopNotifications(const AppHandle& app, QObject* parent)
      : QObject(parent), app_(app.state), bus_(session_bus()) {
    qDBusRegisterMetaType<desktop::Image>();
    if (!bus_.isConnected()) {
      service_ = Service::Missing;
      return;
    }
    bus_.connect(kService, kPath, kService, "NotificationClosed", this, SLOT(closed_on_desktop(uint, uint)));
    bus_.connect(kService, kPath, kService, "ActionInvoked", this, SLOT(action_invoked(uint, QString)));
    bus_.connect(kService, kPath, kService, "ActivationToken", this, SLOT(activation_token(uint, QString)));
    auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { probe(); });
    probe();
  }

  Service service() const { return service_; }

  void present(std::unique_ptr<QWebEngineNotification> notification) {
    if (service_ == Service::Missing) return;  // the page's permission is withdrawn meanwhile
    QWebEngineNotification* page = notification.release();
    page->setParent(this);
    std::uint32_t replaces = 0;
    // Only a tag makes a chain: the engine also "matches" two notifications without one.
    for (auto it = entries_.begin(); it != entries_.end() && !page->tag().isEmpty(); ++it) {
      if (!it->page || !it->page->matches(page)) continue;
      // The same tag: the engine has told the page that the old one closed; the desktop's one
      // is replaced in place, or closed once its number is known.
      replaces = it->id;
      it->page->deleteLater();
      it->page = nullptr;
      if (it->id != 0) entries_.erase(it);
      break;
    }
    entries_.push_back({++last_serial_, page, 0});
    const std::uint64_t serial = last_serial_;
    connect(page, &QWebEngineNotification::closed, this, [this, serial] { closed_by_page(serial); });
    drop_oldest_beyond_limit();

    const QImage icon = page->icon();
    if (icon.isNull()) {
      when_service_known([this, serial, replaces] { send(serial, replaces, std::nullopt); });
      return;
    }
    const AppHandle app = handle_of(app_.lock());
    QPointer<DesktopNotifications> self(this);
    spawn_blocking(app, [app, self, serial, replaces, icon] {
      desktop::Image image = desktop_image(icon);
      post_to_ui(app, [self, serial, replaces, image = std::move(image)] {
        if (self) self->when_service_known([self, serial, replaces, image] { self->send(serial, replaces, image); });
      });
    });
  }

 private slots:
  void closed_on_desktop(uint id, uint) {
    Entry* entry = find_id(id);
    if (!entry) return;
    if (entry->page) {
      entry->page->close();  // the page's close event
      entry->page->deleteLater();
    }
    erase(entry->serial);
  }

  void action_invoked(uint id, const QString&) {
    Entry* entry = find_id(id);
    if (!entry || !entry->page) return;
    const auto state = app_.lock();
    if (state && state->builder.notifications && state->builder.notifications->clicked)
      state->builder.notifications->clicked(handle_of(state), entry->activation_token);
    entry->page->click();
  }

  // The service sends the token of a click just before the click itself.
  void activation_token(uint id, const QString& token) {
    if (Entry* entry = find_id(id)) entry->activation_token = token.toStdString();
  }

 private:
  struct Entry {
    std::uint64_t serial = 0;
    QPointer<QWebEngineNotification> page;  // none once the page closed it or it was replaced
    std::uint32_t id = 0;                   // the desktop's number, once it answered
    std::string activation_token;           // of the last click, from the service
  };

  Entry* find_id(std::uint32_t id) {
    for (Entry& e : entries_)
      if (e.id == id && id != 0) return &e;
    return nullptr;
  }
  Entry* find_serial(std::uint64_t serial) {
    for (Entry& e : entries_)
      if (e.serial == serial) return &e;
    return nullptr;
  }
  void erase(std::uint64_t serial) {
    entries_.remove_if([serial](const Entry& e) { return e.serial == serial; });
  }

  void drop_oldest_beyond_limit() {
    while (entries_.size() > kMaxLiveNotifications) {
      Entry& oldest = entries_.front();
      if (oldest.id != 0) close_on_desktop(oldest.id);
      if (oldest.page) {
        oldest.page->close();
        oldest.page->deleteLater();
      }
      entries_.pop_front();
    }
  }

  void closed_by_page(std::uint64_t serial) {
    Entry* entry = find_serial(serial);
    if (!entry) return;
    if (entry->page) entry->page->deleteLater();
    entry->page = nullptr;
    if (entry->id != 0) {
      close_on_desktop(entry->id);
      erase(serial);
    }  // else: closed once the desktop answers with its number
  }

  void close_on_desktop(std::uint32_t id) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "CloseNotification");
    call << id;
    bus_.asyncCall(call, kCallTimeoutMs);  // nothing to do with the answer
  }

  void when_service_known(std::function<void()> work) {
    if (service_ == Service::Unknown) waiting_.push_back(std::move(work));
    else work();
  }

  // Whether a service runs or can be started, without starting it: a program that merely
  // starts must not start the desktop's notification daemon.
  void probe() {
    if (probing_) return;
    probing_ = true;
    ask_bus("NameHasOwner", [this](const QDBusMessage& owner) {
      if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool()) {
        probing_ = false;
        set_service(Service::Available);
        return;
      }
      ask_bus("ListActivatableNames", [this](const QDBusMessage& names) {
        probing_ = false;
        const bool startable = names.type() == QDBusMessage::ReplyMessage &&
                               names.arguments().value(0).toStringList().contains(kService);
        set_service(startable ? Service::Available : Service::Missing);
      });
    });
  }

  void ask_bus(const char* method, std::function<void(const QDBusMessage&)> answered) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", method);
    if (QByteArrayView(method) == "NameHasOwner") call << kService;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answered](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      answered(w->reply());
    });
  }

  // The service's capabilities, asked once before the first notification (this may start it).
  void with_capabilities(std::function<void()> work) {
    if (capabilities_known_) {
      work();
      return;
    }
    after_capabilities_.push_back(std::move(work));
    if (after_capabilities_.size() > 1) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "GetCapabilities");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      const QDBusPendingReply<QStringList> reply = *w;
      if (reply.isError() && service_is_gone(reply.error())) {
        set_service(Service::Missing);
      } else {
        // A service that cannot say is sent escaped text: plain text at worst shows the escapes.
        capabilities_known_ = !reply.isError();
        body_markup_ = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
      }
      for (auto& work : std::exchange(after_capabilities_, {})) work();
    });
  }

  void set_service(Service service) {
    const bool changed = service != service_;
    service_ = service;
    if (service == Service::Missing) capabilities_known_ = false;
    for (auto& work : std::exchange(waiting_, {})) work();
    if (service == Service::Missing) {
      for (Entry& e : entries_)
        if (e.page && e.id == 0) e.page->deleteLater();
      entries_.remove_if([](const Entry& e) { return e.id == 0; });
    }
    if (changed)
      if (const auto state = app_.lock()) apply_notification_states(*state);
  }

  void send(std::uint64_t serial, std::uint32_t replaces, std::optional<desktop::Image> image) {
    if (!capabilities_known_ && service_ == Service::Available) {
      with_capabilities([this, serial, replaces, image] { send_now(serial, replaces, image); });
      return;
    }
    send_now(serial, replaces, image);
  }

  void send_now(std::uint64_t serial, std::uint32_t replaces, std::optional<desktop::Image> image) {
    Entry* entry = find_serial(serial);
    const auto state = app_.lock();
    if (!entry || !state) return;
    if (!entry->page || service_ != Service::Available) {
      if (entry->page) entry->page->deleteLater();
      erase(serial);
      return;
    }
    const config::AppConfig& config = state->context.config;
    const notifications::DesktopText text = notifications::desktop_text(
        entry->page->title().toStdString(), entry->page->message().toStdString(), body_markup_);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromStdString(config.identifier));
    if (image) hints.insert(QStringLiteral("image-data"), QVariant::fromValue(*image));
    const auto& settings = state->builder.notifications;
    const QString action_label = settings && settings->default_action_label
                                     ? QString::fromStdString(settings->default_action_label(handle_of(state)))
                                     : QString();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    call << QString::fromStdString(config.product_name) << replaces << QString::fromStdString(config.identifier)
         << QString::fromStdString(text.summary) << QString::fromStdString(text.body)
         << QStringList{QStringLiteral("default"), action_label} << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, serial](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      const QDBusPendingReply<uint> reply = *w;
      Entry* entry = find_serial(serial);
      if (reply.isError() || !entry) {
        if (entry && entry->page) entry->page->deleteLater();
        erase(serial);
        if (reply.isError() && service_is_gone(reply.error())) probe();
        return;
      }
      entry->id = reply.value();
      if (!entry->page) {  // closed or replaced while the desktop was busy
        close_on_desktop(entry->id);
        erase(serial);
        return;
      }
      entry->page->show();  // the page's show event
    });
  }

  std::weak_ptr<AppState> app_;
  QDBusConnection bus_;
  Service service_ = Service::Unknown;
  bool probing_ = false;
  bool capabilities_known_ = false;
  bool body_markup_ = true;  // the service reads the body as markup: escape it
  std::vector<std::function<void()>> after_capabilities_;
  std::uint64_t last_serial_ = 0;
  std::list<Entry> entries_;  // in the order they came
  std::vector<std::function<void()>> waiting_;  // sends that wait for the first answer about the service
};

void install_notifications(const AppHandle& app, QWebEngineProfile* profile) {
  auto* notifications = new DesktopNotifications(app, profile);
  app.state->notifications = notifications;
  QPointer<DesktopNotifications> target(notifications);
  profile->setNotificationPresenter([target](std::unique_ptr<QWebEngineNotification> notification) {
    if (target) target->present(std::move(notification));
  });
}

bool desktop_notifications_available(const AppState& state) {
  // Before the service has first answered, a grant would only swallow the page's notifications.
  return state.notifications && state.notifications->service() == DesktopNotifications::Service::Available;
}

}  // namespace oru::shell

#include "notifications_posix.moc"
