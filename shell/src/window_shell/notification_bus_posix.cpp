/*
 * Turns the replies and signals of the session bus into reports for one state machine, service_,
 * and its decisions into D-Bus calls. Answers, signals, owner changes and the requests of send and
 * close meet in report(), which applies them and carries out the calls that result. on_answer
 * feeds a reply back as a further report, so the next step is decided in service_ and not here.
 * The constructor subscribes to the signals first and then reports BusOpened, which starts this
 * cycle.
 */
#include "window_shell/notification_bus_posix.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QFileInfo>

namespace oru::shell::desktop {

// The "image-data" hint: width, height, row stride, alpha, bits per sample, channels, bytes.
struct Image {
  int width = 0, height = 0, stride = 0;
  bool alpha = true;
  // The defaults describe RGBA8888, four channels of 8 bits with alpha; desktop_image leaves them
  // as they are, so its input must have that format.
  int bits_per_sample = 8, channels = 4;
  QByteArray bytes;
};

// The order and types of the fields are the wire format, (iiibiiay); a reordered field changes the
// signature or the meaning of the picture.
QDBusArgument& operator<<(QDBusArgument& out, const Image& image) {
  out.beginStructure();
  out << image.width << image.height << image.stride << image.alpha << image.bits_per_sample << image.channels
      << image.bytes;
  out.endStructure();
  return out;
}

// Registering the type with QtDBus needs both operators, though this code only sends images.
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

const QString kService = QString::fromLatin1(notifications::kServiceName);
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCallTimeoutMs = 5000;

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Picks the bus from the two environment variables. With neither usable it returns a connection by
// a name that was never opened, so isConnected() is false and callers need no special case.
QDBusConnection session_bus() {
  const notifications::SessionBus chosen = notifications::choose_session_bus(
      qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString(), qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString(),
      [](const std::string& path) { return QFileInfo(q(path)).exists(); });
  switch (chosen.kind) {
    case notifications::SessionBus::FromEnvironment: return QDBusConnection::sessionBus();
    case notifications::SessionBus::UserBus:
      return QDBusConnection::connectToBus(q(chosen.address), QStringLiteral("ludora-session"));
    case notifications::SessionBus::None: break;
  }
  return QDBusConnection(QStringLiteral("none"));
}

// The byte array is a deep copy, so it outlives the QImage. A 48 by 48 RGBA8888 image gives a
// stride of 192 and 9216 bytes.
desktop::Image desktop_image(const QImage& image) {
  desktop::Image out;
  out.width = image.width();
  out.height = image.height();
  out.stride = static_cast<int>(image.bytesPerLine());
  out.bytes = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return out;
}

QDBusMessage bus_call(const char* method) {
  return QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method);
}

QDBusMessage service_call(const char* method) { return QDBusMessage::createMethodCall(kService, kPath, kService, method); }

// A reply whose arguments have the signature the protocol gives; anything else is no answer.
bool answered(const QDBusMessage& reply, const char* signature) {
  // The type is checked as well because an error reply can carry arguments too, often a string.
  // Callers read argument 0 only after this holds, so a conversion's default never passes for an
  // answer.
  return reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String(signature);
}

// Empty for a normal reply, also one with the wrong signature. A time-out arrives as an error
// message and so has a name.
std::string error_name(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName().toStdString() : std::string();
}

// No answer (nullopt) stays distinct from an answer that lists nothing (an empty vector).
std::optional<std::vector<std::string>> string_list(const QDBusMessage& reply) {
  if (!answered(reply, "as")) return std::nullopt;
  std::vector<std::string> out;
  for (const QString& text : reply.arguments().value(0).toStringList()) out.push_back(text.toStdString());
  return out;
}

}  // namespace

NotificationBus::NotificationBus(notifications::DesktopService::Identity identity, TellBook tell_book, IconOf icon_of,
                                 QObject* parent)
    : QObject(parent),
      service_(std::move(identity)),
      tell_book_(std::move(tell_book)),
      icon_of_(std::move(icon_of)),
      bus_(session_bus()) {
  // Must come before the first Notify with an icon: QtDBus cannot marshal an unregistered type
  // inside the hints.
  qDBusRegisterMetaType<desktop::Image>();
  if (bus_.isConnected()) {
    // SLOT matches by text at run time, so a changed slot signature still compiles but no longer
    // receives the signal.
    bus_.connect(kService, kPath, kService, "NotificationClosed", this, SLOT(closed_on_desktop(uint, uint)));
    bus_.connect(kService, kPath, kService, "ActionInvoked", this, SLOT(action_invoked(uint, QString)));
    bus_.connect(kService, kPath, kService, "ActivationToken", this, SLOT(activation_token(uint, QString)));
    auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& old_owner, const QString& new_owner) {
              // The two flags tell a start (false, true) from an end (true, false) and a handover
              // to another process (true, true).
              report(notifications::OwnerChanged{!old_owner.isEmpty(), !new_owner.isEmpty()});
            });
  }
  // Reported without a connection too, so that service_ learns there is no bus. It comes after the
  // subscriptions, so a change during the first questions is not missed.
  report(notifications::BusOpened{bus_.isConnected()});
}

// The visit picks the carry_out overload for each call. TellBook can lead back here before the
// loop goes on, since the book's effects may send or close through this object.
void NotificationBus::report(const notifications::Report& report) {
  for (const notifications::Call& call : service_.apply(report))
    std::visit([this](const auto& c) { carry_out(c); }, call);
}

void NotificationBus::on_answer(const QDBusPendingCall& call,
                                std::function<notifications::Report(const QDBusMessage&)> answer) {
  // As a child of this object the watcher dies with it, so a late reply never reaches a destroyed
  // bus.
  auto* watcher = new QDBusPendingCallWatcher(call, this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, answer](QDBusPendingCallWatcher* w) {
    // Deferred, because the watcher is still emitting its own signal here.
    w->deleteLater();
    report(answer(w->reply()));
  });
}

// The value of asked returns unchanged with the answer. False means that nobody owns the name,
// nullopt that the bus gave no usable reply.
void NotificationBus::carry_out(const notifications::AskWhetherOwned& call) {
  QDBusMessage message = bus_call("NameHasOwner");
  message << kService;
  on_answer(bus_.asyncCall(message, kCallTimeoutMs), [asked = call.asked](const QDBusMessage& reply) {
    return notifications::OwnedAnswer{
        asked, answered(reply, "b") ? std::optional<bool>(reply.arguments().value(0).toBool()) : std::nullopt};
  });
}

void NotificationBus::carry_out(const notifications::AskWhetherStartable& call) {
  on_answer(bus_.asyncCall(bus_call("ListActivatableNames"), kCallTimeoutMs),
            [asked = call.asked](const QDBusMessage& reply) {
              return notifications::StartableAnswer{asked, string_list(reply)};
            });
}

void NotificationBus::carry_out(const notifications::AskCapabilities&) {
  on_answer(bus_.asyncCall(service_call("GetCapabilities"), kCallTimeoutMs), [](const QDBusMessage& reply) {
    return notifications::CapabilitiesAnswer{string_list(reply), error_name(reply)};
  });
}

void NotificationBus::carry_out(const notifications::NotifyCall& call) {
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), q(call.desktop_entry_hint));
  // The icon is fetched by serial only now. A null image leaves the hint out and the notification
  // still goes.
  if (call.image_data_hint)
    if (const QImage icon = icon_of_(call.serial); !icon.isNull())
      hints.insert(QStringLiteral("image-data"), QVariant::fromValue(desktop_image(icon)));
  QStringList actions;
  for (const std::string& action : call.actions) actions.push_back(q(action));
  QDBusMessage message = service_call("Notify");
  // Notify takes its arguments as susssasa{sv}i, so both the order and the integer types streamed
  // here matter.
  message << q(call.app_name) << call.replaces_id << q(call.app_icon) << q(call.summary) << q(call.body) << actions
          << hints << call.expire_timeout;
  on_answer(bus_.asyncCall(message, kCallTimeoutMs), [serial = call.serial](const QDBusMessage& reply) {
    // Only a reply of one unsigned integer counts as an id; otherwise the id is nullopt and the
    // error name, if there is one, says why.
    const bool has_id = answered(reply, "u");
    return notifications::NotifyAnswer{
        serial, has_id ? std::optional<notifications::DesktopId>(reply.arguments().value(0).toUInt()) : std::nullopt,
        error_name(reply)};
  });
}

void NotificationBus::carry_out(const notifications::CloseNotification& call) {
  QDBusMessage message = service_call("CloseNotification");
  message << call.id;
  bus_.asyncCall(message, kCallTimeoutMs);  // nothing to do with the answer
}

// The reason is dropped. Ids are passed on unfiltered in all three slots, so telling the program's
// own from others is left to service_.
void NotificationBus::closed_on_desktop(uint id, uint) { report(notifications::ClosedSignal{id}); }

void NotificationBus::action_invoked(uint id, const QString& action) {
  report(notifications::ActionSignal{id, action.toStdString()});
}

void NotificationBus::activation_token(uint id, const QString& token) {
  report(notifications::TokenSignal{id, token.toStdString()});
}

}  // namespace oru::shell
