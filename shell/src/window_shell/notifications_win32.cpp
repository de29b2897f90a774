// The pages' notifications on Windows: the balloon of a tray icon of the program's (Windows 10
// and later show it as a toast). The last one shown answers a click.
#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWebEngineNotification>
#include <QWebEngineProfile>

#include "notifications/desktop_text.h"
#include "window_shell/app_state.h"
#include "window_shell/platform.h"

namespace oru::shell {

// Puts a page's notification on the desktop and carries a click back to it. install_notifications
// makes one object per profile, owned by that profile, and the engine's presenter calls present()
// for each notification. The object has a single tray icon and remembers the newest notification,
// so a balloon click, which doesn't say what it was for, goes to that one: first to the builder's
// callback, then to the page.
class DesktopNotifications : public QObject {
 public:
  DesktopNotifications(const AppHandle& app, QObject* parent) : QObject(parent), app_(app.state) {
    tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
    connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] {
      const auto state = app_.lock();
      if (!state || !shown_) return;
      if (state->builder.notifications && state->builder.notifications->clicked)
        state->builder.notifications->clicked(handle_of(state), {});
      shown_->click();
    });
  }

  void present(std::unique_ptr<QWebEngineNotification> notification) {
    // Returning here destroys the notification, since the unique_ptr still owns it.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (shown_) shown_->deleteLater();
    shown_ = notification.release();
    shown_->setParent(this);
    // A replaced notification may report its closing late; the comparison keeps it from hiding the
    // icon under the balloon of its successor.
    connect(shown_, &QWebEngineNotification::closed, this, [this, page = shown_] {
      if (shown_ == page) tray_->hide();
      page->deleteLater();
    });
    const notifications::DesktopText text =
        notifications::desktop_text(shown_->title().toStdString(), shown_->message().toStdString(), false);
    // Qt shows no message for a hidden icon, so this comes first.
    tray_->show();
    tray_->showMessage(QString::fromStdString(text.summary), QString::fromStdString(text.body),
                       QIcon(QPixmap::fromImage(shown_->icon())), 10000);
    shown_->show();
  }

 private:
  std::weak_ptr<AppState> app_;
  QSystemTrayIcon* tray_ = nullptr;
  QPointer<QWebEngineNotification> shown_;
};

void install_notifications(const AppHandle& app, QWebEngineProfile* profile) {
  QPointer<DesktopNotifications> target(new DesktopNotifications(app, profile));
  profile->setNotificationPresenter([target](std::unique_ptr<QWebEngineNotification> notification) {
    if (target) target->present(std::move(notification));
  });
}

bool desktop_notifications_available(const AppHandle&) { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace oru::shell
