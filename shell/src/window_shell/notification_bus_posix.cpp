#include "window_shell/notification_bus_posix.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>

#include "notifications/desktop_text.h"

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

using notifications::Service;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCallTimeoutMs = 5000;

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

desktop::Image desktop_image(const QImage& image) {
  desktop::Image out;
  out.width = image.width();
  out.height = image.height();
  out.stride = static_cast<int>(image.bytesPerLine());
  out.bytes = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return out;
}

// Errors that say that no service can be reached (none runs, none could be started, the bus is
// gone, or what owns the name is no notification service), rather than that one call failed.
bool service_is_missing(const QDBusError& error) {
  switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod: return true;
    default:
      return error.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn.")) ||
             error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
  }
}

}  // namespace

NotificationBus::NotificationBus(Identity identity, Report report, QObject* parent)
    : QObject(parent), identity_(std::move(identity)), report_(std::move(report)), bus_(session_bus()) {
  qDBusRegisterMetaType<desktop::Image>();
  if (!bus_.isConnected()) {
    report_(notifications::ServiceChanged{Service::Missing});
    return;
  }
  bus_.connect(kService, kPath, kService, "NotificationClosed", this, SLOT(closed_on_desktop(uint, uint)));
  bus_.connect(kService, kPath, kService, "ActionInvoked", this, SLOT(action_invoked(uint, QString)));
  bus_.connect(kService, kPath, kService, "ActivationToken", this, SLOT(activation_token(uint, QString)));
  auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString& old_owner, const QString& new_owner) {
            owner_changed(old_owner, new_owner);
          });
  // Whether a service runs or can be started, without starting it: a program that merely starts
  // must not start the desktop's notification daemon.
  const unsigned asked = owner_changes_;
  ask_bus("NameHasOwner", [this, asked](const QDBusMessage& owner) {
    if (asked != owner_changes_) return;
    if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool())
      report_(notifications::ServiceChanged{Service::Available});
    else
      ask_whether_startable();
  });
}

void NotificationBus::owner_changed(const QString& old_owner, const QString& new_owner) {
  ++owner_changes_;
  capabilities_known_ = false;  // another service may say otherwise
  if (!old_owner.isEmpty()) report_(notifications::ServiceGone{});
  if (!new_owner.isEmpty()) report_(notifications::ServiceChanged{Service::Available});
  else ask_whether_startable();
}

void NotificationBus::ask_whether_startable() {
  const unsigned asked = owner_changes_;
  ask_bus("ListActivatableNames", [this, asked](const QDBusMessage& names) {
    if (asked != owner_changes_) return;
    const bool startable =
        names.type() == QDBusMessage::ReplyMessage && names.arguments().value(0).toStringList().contains(kService);
    report_(notifications::ServiceChanged{startable ? Service::Available : Service::Missing});
  });
}

void NotificationBus::ask_bus(const char* method, std::function<void(const QDBusMessage&)> answered) {
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", method);
  if (QByteArrayView(method) == "NameHasOwner") call << kService;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [answered](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    answered(w->reply());
  });
}

void NotificationBus::failed(const QDBusError& error) {
  // Until its owner changes: a service that could not be started stays so.
  if (service_is_missing(error)) report_(notifications::ServiceChanged{Service::Missing});
}

// The service's capabilities, asked once before the first notification (this may start it).
void NotificationBus::with_capabilities(std::function<void()> work) {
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
    auto waiting = std::exchange(after_capabilities_, {});
    if (reply.isError() && service_is_missing(reply.error())) {
      failed(reply.error());  // which ends what waits
      return;
    }
    // A service that cannot say is sent escaped text: plain text at worst shows the escapes.
    capabilities_known_ = !reply.isError();
    body_markup_ = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
    for (auto& work : waiting) work();
  });
}

void NotificationBus::send(notifications::Serial serial, notifications::DesktopId replaces, const Message& message) {
  with_capabilities([this, serial, replaces, message] {
    const notifications::DesktopText text =
        notifications::desktop_text(message.title.toStdString(), message.body.toStdString(), body_markup_);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), identity_.desktop_entry);
    if (!message.icon.isNull())
      hints.insert(QStringLiteral("image-data"), QVariant::fromValue(desktop_image(message.icon)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    call << identity_.app_name << replaces << identity_.desktop_entry << QString::fromStdString(text.summary)
         << QString::fromStdString(text.body) << QStringList{QStringLiteral("default"), message.action_label} << hints
         << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, serial](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      const QDBusPendingReply<uint> reply = *w;
      if (reply.isError()) {
        report_(notifications::SendingFailed{serial});
        failed(reply.error());
      } else {
        report_(notifications::DesktopAnswered{serial, reply.value()});
      }
    });
  });
}

void NotificationBus::close(notifications::DesktopId id) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "CloseNotification");
  call << id;
  bus_.asyncCall(call, kCallTimeoutMs);  // nothing to do with the answer
}

void NotificationBus::closed_on_desktop(uint id, uint) { report_(notifications::DesktopClosed{id}); }

void NotificationBus::action_invoked(uint id, const QString& action) {
  if (action == QStringLiteral("default")) report_(notifications::DesktopClicked{id});
}

void NotificationBus::activation_token(uint id, const QString& token) {
  report_(notifications::ActivationTokenGiven{id, token.toStdString()});
}

}  // namespace oru::shell
