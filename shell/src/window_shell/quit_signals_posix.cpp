// SIGTERM, SIGINT and SIGHUP end the event loop instead of the process, so that the
// exit event saves the window state and the profile is written out.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "window_shell/app_state.h"
#include "window_shell/main_window.h"
#include "window_shell/platform.h"

namespace oru::shell {

namespace {
int quit_pipe[2] = {-1, -1};

void on_quit_signal(int) {
  const char byte = 1;
  // A full pipe already holds a quit that the loop has yet to read.
  [[maybe_unused]] auto n = ::write(quit_pipe[1], &byte, 1);
}
}  // namespace

void install_quit_signals(AppState& state) {
  if (::pipe2(quit_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // The application object, which the notifier goes with, goes before the state.
  QApplication* app = state.qt_app.get();
  auto* notifier = new QSocketNotifier(quit_pipe[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [&state] {
    char buf[16];
    while (::read(quit_pipe[0], buf, sizeof buf) > 0) {
    }
    // The window closes as on the player's close, without the page's beforeunload question,
    // which would hold a logout up; quit closes what is left (a print preview).
    if (ShellWindow* window = state.window; window && !window->closed()) window->close_without_asking();
    QCoreApplication::quit();
  });
  struct sigaction sa {};
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

}  // namespace oru::shell
