// Application life: build, event loop, exit event, posting and the task runtime.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWebEngineProfile>
#include <cstdio>

#include "fatal/fatal.h"
#include "window_behaviour/desktop.h"
#include "window_behaviour/engine_switches.h"
#include "window_shell/app_state.h"
#include "window_shell/main_window.h"
#include "window_shell/platform.h"
#include "window_shell/profile.h"

namespace oru::shell {

namespace {

// The engine reads its switches when its context is made, with the first profile.
void apply_engine_switches(const config::AppConfig& config, window_behaviour::Painting painting) {
  window_behaviour::EngineSwitchesFor in;
  if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    in.session = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString();
  for (const auto& w : config.windows)
    if (w.background_throttling == "disabled") in.background_throttling_disabled = true;
  in.painting = painting;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray::fromStdString(window_behaviour::engine_switches(in)));
}

// While the application object is made: Qt opens the display then, and ends the process when no
// platform plugin can open one.
bool opening_display = false;

void drop_library_message(QtMsgType type, const QMessageLogContext&, const QString&) {
  // Qt aborts after a fatal message; the program stops in its own way instead, with its own line
  // (Qt's text is the library's, in English and over several lines).
  if (type != QtFatalMsg) return;
  if (opening_display)
    fatal_stop(kApplicationFailed, "не удалось открыть дисплей: нет ни X-сервера, ни Wayland, ни модуля платформы Qt для них");
  fatal_stop(kApplicationFailed);
}

void shut_down(AppState& s) {
  {
    std::lock_guard lock(s.post_mutex);
    delete s.ui_context;
    s.ui_context = nullptr;
  }
  // Pages go before their profile, so that cookies and storage are written out.
  delete s.window.data();
  delete s.profile;
  s.profile = nullptr;
  s.blocking_pool->clear();
  s.blocking_pool->waitForDone(2000);
  // The engine writes its cookie store out while the application object goes away.
  s.qt_app.reset();
}

}  // namespace

AppState::~AppState() { delete ui_context.data(); }

AppHandle handle_of(const std::shared_ptr<AppState>& state) { return AppHandle{state}; }

void install_translations(QApplication& app) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Qt's own widgets and dialogs, then the engine's (its menu entries and page dialogs).
  for (const char* catalogue : {"qtbase", "qtwebengine"}) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(), QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
      app.installTranslator(translator);
    else
      delete translator;
  }
}

Result<AppHandle> build_application(Builder builder, config::ConfigContext context, ProcessInfo process) {
  auto state = std::make_shared<AppState>();
  state->context = std::move(context);
  state->process = process;
  state->builder = std::move(builder);

  register_local_scheme();
  // X11 takes the window class from the application name; it matches the desktop entry.
  QCoreApplication::setApplicationName(QString::fromStdString(state->context.config.identifier));
  QCoreApplication::setApplicationVersion(QString::fromStdString(state->context.config.version.text));
  // Standard error carries the program's own diagnostics only: Qt's and the engine's
  // chatter (some of it caused by what pages send) stays out.
  qInstallMessageHandler(drop_library_message);
  state->ui_context = new QObject();
  state->blocking_pool = std::make_unique<QThreadPool>();
  state->blocking_pool->setMaxThreadCount(64);
  state->blocking_pool->setExpiryTimeout(10000);

  // The extensions come before the application object: a later instance hands its start
  // over and ends without paying for the display connection and the engine's graphics.
  // Work they post waits in the main thread's queue until the loop runs.
  AppHandle app = handle_of(state);
  for (const auto& ext : state->builder.extensions) {
    if (!ext.setup) continue;
    Status set_up = ext.setup(app, state->context.config);
    if (!set_up) return error(ext.name + ": " + set_up.error());
  }
  opening_display = true;
  state->qt_arguments.assign(state->process.argv, state->process.argv + state->process.argc);
  add_desktop_dialogs_argument(state->qt_arguments);
  state->qt_argument_count = int(state->qt_arguments.size());
  state->qt_arguments.push_back(nullptr);
  state->qt_app = std::make_unique<QApplication>(state->qt_argument_count, state->qt_arguments.data());
  opening_display = false;
  // Wayland takes the app id from the desktop file name; it names the desktop entry.
  QGuiApplication::setDesktopFileName(QString::fromStdString(window_behaviour::desktop_file_name_for(
      QGuiApplication::platformName().toStdString(), state->context.config.identifier)));
  state->painting = choose_painting(*state->qt_app);
  apply_engine_switches(state->context.config, state->painting);
  state->qt_app->setWindowIcon(default_window_icon(state->context.config));
  install_translations(*state->qt_app);
  install_quit_signals(*state);
  return app;
}

int run_application(const AppHandle& app) {
  AppState& s = *app.state;
  // "Ready": the first turn of the event loop.
  QTimer::singleShot(0, s.ui_context.data(), [app] {
    const SetupStep& step = app.state->builder.setup_step;
    if (!step) return;
    Status set_up = step(app);
    if (!set_up) fatal_stop("Failed to setup app: " + set_up.error());
  });
  s.qt_app->exec();
  for (const auto& ext : s.builder.extensions)
    if (ext.exit) ext.exit(app);
  shut_down(s);
  return 0;
}

const config::AppConfig& app_config(const AppHandle& app) { return app.state->context.config; }
const ProcessInfo& process_info(const AppHandle& app) { return app.state->process; }

void post_to_ui(const AppHandle& app, std::function<void()> work) {
  std::lock_guard lock(app.state->post_mutex);
  if (!app.state->ui_context) return;  // shutting down: the work is dropped
  QMetaObject::invokeMethod(app.state->ui_context.data(), std::move(work), Qt::QueuedConnection);
}

void spawn_blocking(const AppHandle& app, std::function<void()> job) {
  app.state->blocking_pool->start([job = std::move(job)] {
    try {
      job();
    } catch (...) {
      // A failing job must not take the process with it. What it owed is owed by what it
      // held: a command's responder, dropped unanswered, answers the page with a refusal.
    }
  });
}

}  // namespace oru::shell
