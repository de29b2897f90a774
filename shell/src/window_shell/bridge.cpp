// The page-to-shell bridge: a QWebChannel object per page, the access check on every
// command, the shell's own query commands and the program's command handler.
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <nlohmann/json.hpp>

#include "navigation/classify.h"
#include "navigation/local_origin.h"
#include "window_shell/app_state.h"
#include "window_shell/engine_address.h"
#include "window_shell/main_window.h"
#include "window_shell/page_scripts.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

using nlohmann::json;

// The bridge lives in a world of its own, which the engine's channel transport is given to:
// no page script can reach it, and pages that are not local see no transport at all. Local
// pages get `__LUDORA__` in their own world, which talks to the bridge's world through DOM
// events on the document (both worlds share the document, never their scripts).
// The world (kBridgeWorld) is the bridge's alone: other scripts of the program run in other
// worlds and never see the transport either.

// Both halves run only in a local top-level document. The engine does not even start them
// elsewhere (their metadata block), so that site pages carry none of the bridge's code.
// `script` with the local scheme and host for %1 and %2.
QString for_local_documents(const QString& script) {
  const auto text = [](std::string_view part) { return QString::fromUtf8(part.data(), qsizetype(part.size())); };
  return script.arg(text(navigation::kLocalScheme), text(navigation::kLocalHost));
}

// The page's world, given the answers the document starts with.
QString page_interface_script(const std::string& answers) {
  return for_local_documents(page_script(page_scripts::File::LocalDocumentsOnly) +
                             page_script(page_scripts::File::BridgeInterface)) +
         QStringLiteral("(") + QString::fromStdString(answers) + QStringLiteral(");\n");
}

// The bridge's world: the metadata block, the channel library (its QWebChannel is this world's
// alone), then the relay.
QString bridge_relay_script() {
  QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  library.open(QIODevice::ReadOnly);
  return for_local_documents(page_script(page_scripts::File::LocalDocumentsOnly)) +
         QString::fromUtf8(library.readAll()) + QStringLiteral("\n") +
         for_local_documents(page_script(page_scripts::File::BridgeRelay));
}

bool is_local_page(const QUrl& address) {
  const auto parsed = parse_engine_url(address);
  return parsed && navigation::is_local_address(*parsed);
}

std::optional<json> app_command(const AppHandle& app, std::string_view name) {
  const config::AppConfig& c = app_config(app);
  if (name == "name") return c.product_name;
  if (name == "version") return c.version.text;
  if (name == "identifier") return c.identifier;
  if (name == "shell_version") return std::string(qVersion());
  if (name == "supports_multiple_windows") return false;
  return std::nullopt;
}

json as_json(const Size& size) { return {{"width", size.width}, {"height", size.height}}; }
json as_json(const Position& position) { return {{"x", position.x}, {"y", position.y}}; }
template <typename T>
json as_json(const T& plain) {
  return plain;
}

// A window's answer as JSON; none while the window cannot answer.
template <typename T>
std::optional<json> answer_json(const std::optional<T>& answer) {
  if (!answer) return std::nullopt;
  return as_json(*answer);
}

std::optional<json> window_command(const AppHandle& app, std::string_view name) {
  if (name == "inner_size") return answer_json(inner_size(app));
  if (name == "outer_size") return answer_json(outer_size(app));
  if (name == "inner_position") return answer_json(inner_position(app));
  if (name == "outer_position") return answer_json(outer_position(app));
  if (name == "scale_factor") return answer_json(scale_factor(app));
  if (name == "is_fullscreen") return answer_json(is_fullscreen(app));
  if (name == "is_minimized") return answer_json(is_minimized(app));
  if (name == "is_maximized") return answer_json(is_maximized(app));
  if (name == "is_focused") return answer_json(is_focused(app));
  if (name == "is_decorated") return answer_json(is_decorated(app));
  if (name == "is_visible") return answer_json(is_visible(app));
  if (name == "title") return answer_json(title(app));
  return std::nullopt;
}

// Commands of the shell's own groups that this shell answers; others are refused as unsupported.
CommandReply run_shell_command(const AppHandle& app, std::string_view key) {
  const config::ShellCommand command = config::shell_command_of(key);
  std::optional<json> answer;
  if (command.group == "app") answer = app_command(app, command.name);
  if (command.group == "window") answer = window_command(app, command.name);
  if (!answer) return {false, config::unsupported_text(key)};
  return {true, answer->dump()};
}

class Bridge : public QObject {
  Q_OBJECT
 public:
  Bridge(const AppHandle& app, ShellWindow* window, std::string label)
      : QObject(window->page()), app_(app.state), window_(window), label_(std::move(label)) {}

  // Slot for the bridge's world, once per document: the mark that the document's calls carry.
  Q_INVOKABLE void attach(const QString& document) { document_ = document; }

  // Slot for the bridge's world: `id` pairs the answer with the call; `args` is JSON text.
  Q_INVOKABLE void invoke(const QString& document, int id, const QString& command, const QString& args) {
    auto app_state = app_.lock();
    if (!app_state || !window_ || document != document_) return;
    const AppHandle app{app_state};
    const std::string key = command.toStdString();
    // Who is asking comes from the engine: the top-level address it shows, and the window.
    const config::Sender sender{is_local_page(window_->page()->top_level_address()), label_, label_};

    switch (config::decide_access(app_state->context.grants, key, sender)) {
      case config::AccessVerdict::Refused:
        answer(document, id, {false, config::not_allowed_text(key)});
        return;
      case config::AccessVerdict::RunShellCommand:
        answer(document, id, run_shell_command(app, key));
        return;
      case config::AccessVerdict::RunProgramCommand:
        break;
    }
    QPointer<Bridge> self(this);
    // An answer given on the UI thread, while the call is handled (site_url, or check_site with
    // the early check's answer), goes out at once: through the queue it would wait behind
    // whatever the engine queued meanwhile, such as painting the page's first frame.
    const QThread* ui_thread = thread();
    const Responder respond(
        [app, self, ui_thread, document, id](CommandReply reply) {
          if (QThread::currentThread() == ui_thread) {
            if (self) self->answer(document, id, reply);
            return;
          }
          post_to_ui(app, [self, document, id, reply = std::move(reply)] {
            if (self) self->answer(document, id, reply);
          });
        },
        config::unanswered_text(key));
    const CommandRequest request{key, args.toStdString()};
    if (!run_command_handler(app_state->builder.command_handler, app, request, respond))
      respond({false, config::not_found_text(key)});
  }

 signals:
  void answered(const QString& document, int id, bool ok, const QString& payload);

 private:
  // Only to the document that asked, while the top level still shows a local page.
  void answer(const QString& document, int id, const CommandReply& reply) {
    if (document != document_ || !window_ || !is_local_page(window_->page()->top_level_address())) return;
    emit answered(document, id, reply.ok, QString::fromStdString(reply.payload));
  }

  std::weak_ptr<AppState> app_;
  QPointer<ShellWindow> window_;
  const std::string label_;  // the window's, for the access rules
  QString document_;  // the mark of the document that attached last: the committed one
};

}  // namespace

QWebEngineScript top_level_document_script(const QString& name, quint32 world, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(world);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(source);
  return script;
}

QString random_mark(const QString& prefix) {
  quint32 bits[4];
  QRandomGenerator::system()->fillRange(bits);
  QString mark = prefix;
  for (quint32 part : bits) mark += QString::number(part, 16).rightJustified(8, '0');
  return mark;
}

bool run_command_handler(const CommandHandler& handler, const AppHandle& app, const CommandRequest& request,
                         const Responder& respond) {
  try {
    return handler && handler(app, request, respond);
  } catch (...) {
    respond({false, commands::thrown_text()});
    return true;
  }
}

QString page_script(page_scripts::File file) { return QString::fromStdString(page_scripts::text(file)); }

void attach_bridge(const AppHandle& app, ShellWindow* window, const std::string& label) {
  ShellPage* page = window->page();
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("shell"), new Bridge(app, window, label));
  page->setWebChannel(channel, kBridgeWorld);
  page->scripts().insert(
      top_level_document_script(QStringLiteral("ludora-bridge"), kBridgeWorld, bridge_relay_script()));
  const auto interface_with = [page](const std::string& answers) {
    page->scripts().insert(top_level_document_script(QStringLiteral("ludora-interface"),
                                                     QWebEngineScript::MainWorld, page_interface_script(answers)));
  };
  const LocalDocumentAnswers& answers = app.state->builder.local_document_answers;
  interface_with(answers ? answers(app) : "{}");
  if (!answers) return;
  // The answers are the window's first document's: once its load has ended (its document has
  // them), later local documents (the offline page, the stopped page) ask the bridge.
  auto first_load = std::make_shared<QMetaObject::Connection>();
  *first_load = QObject::connect(page, &QWebEnginePage::loadingChanged, page,
                                 [page, interface_with, first_load](const QWebEngineLoadingInfo& info) {
                                   if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
                                   QObject::disconnect(*first_load);
                                   for (const QWebEngineScript& script :
                                        page->scripts().find(QStringLiteral("ludora-interface")))
                                     page->scripts().remove(script);
                                   interface_with("{}");
                                 });
}

}  // namespace oru::shell

#include "bridge.moc"
