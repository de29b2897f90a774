#pragma once
// The desktop's notification service over D-Bus (freedesktop Desktop Notifications):
// the calls the book asks for, and what the service and the bus report, as the book's events.
// Every call is asynchronous with a time-out, so a slow or silent service never holds the UI
// thread.
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "notifications/book.h"

class QDBusError;
class QDBusMessage;

namespace oru::shell {

class NotificationBus : public QObject {
  Q_OBJECT
 public:
  using Report = std::function<void(const notifications::Event&)>;

  struct Identity {
    QString app_name;
    QString desktop_entry;  // the desktop entry's name, also the notifications' icon
  };
  struct Message {
    QString title;
    QString body;
    QImage icon;  // RGBA8888 at its final size, or none
    QString action_label;
  };

  // Reports whether a service is there (ServiceChanged) once the bus has said so.
  NotificationBus(Identity identity, Report report, QObject* parent);

  // Its answer comes as DesktopAnswered or SendingFailed.
  void send(notifications::Serial serial, notifications::DesktopId replaces, const Message& message);
  void close(notifications::DesktopId id);

 private slots:
  void closed_on_desktop(uint id, uint reason);
  void action_invoked(uint id, const QString& action);
  void activation_token(uint id, const QString& token);

 private:
  void owner_changed(const QString& old_owner, const QString& new_owner);
  void ask_whether_startable();
  void ask_bus(const char* method, std::function<void(const QDBusMessage&)> answered);
  void with_capabilities(std::function<void()> work);
  void failed(const QDBusError& error);

  Identity identity_;
  Report report_;
  QDBusConnection bus_;
  // Counts the changes of the service's owner: an answer about an owner that has changed since
  // it was asked for says nothing any more.
  unsigned owner_changes_ = 0;
  bool capabilities_known_ = false;
  bool body_markup_ = true;  // the service reads the body as markup: escape it
  std::vector<std::function<void()>> after_capabilities_;
};

}  // namespace oru::shell
