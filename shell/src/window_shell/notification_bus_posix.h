#pragma once
// The desktop's notification service over D-Bus: carries out the calls that
// notifications::DesktopService makes of what the book asks for, and reports to it what the bus
// and the service answer and send. Every call is asynchronous with a time-out, so a slow or
// silent service never holds the UI thread.
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

#include "notifications/desktop_service.h"

class QDBusMessage;
class QDBusPendingCall;

namespace oru::shell {

class NotificationBus : public QObject {
  Q_OBJECT
 public:
  using TellBook = std::function<void(const notifications::Event&)>;
  // The page's icon of a notification, made ready for the desktop (RGBA8888), or none.
  using IconOf = std::function<QImage(notifications::Serial)>;

  // Tells the book whether a service is there (ServiceChanged) once the bus has said so.
  NotificationBus(notifications::DesktopService::Identity identity, TellBook tell_book, IconOf icon_of,
                  QObject* parent);

  // Its answer comes as DesktopAnswered or SendingFailed.
  void send(const notifications::SendRequest& request) { report(request); }
  void close(notifications::DesktopId id) { report(notifications::CloseRequest{id}); }

 private slots:
  void closed_on_desktop(uint id, uint reason);
  void action_invoked(uint id, const QString& action);
  void activation_token(uint id, const QString& token);

 private:
  void report(const notifications::Report& report);
  void carry_out(const notifications::AskWhetherOwned& call);
  void carry_out(const notifications::AskWhetherStartable& call);
  void carry_out(const notifications::AskCapabilities& call);
  void carry_out(const notifications::NotifyCall& call);
  void carry_out(const notifications::CloseNotification& call);
  void carry_out(const notifications::TellBook& call) { tell_book_(call.event); }
  // Reports the answer to `call` once it comes (or its time-out), as `answer` makes it.
  void on_answer(const QDBusPendingCall& call,
                 std::function<notifications::Report(const QDBusMessage&)> answer);

  notifications::DesktopService service_;
  TellBook tell_book_;
  IconOf icon_of_;
  QDBusConnection bus_;
};

}  // namespace oru::shell
