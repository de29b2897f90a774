// The page-to-shell bridge: a QWebChannel object per page, the access check on every
// command, the shell's own query commands and the program's command handler.
#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <nlohmann/json.hpp>

#include "window_shell/internal.h"

namespace oru::shell {

namespace {

using nlohmann::json;

// The global interface that local pages see before their own scripts run. The
// channel library is wrapped so that the page only sees `__LUDORA__`.
constexpr const char* kInterfacePrologue = R"js((function () {
'use strict';
if (location.protocol !== 'app:' || window !== window.top) return;
)js";
constexpr const char* kInterfaceEpilogue = R"js(
const pending = new Map();
let nextId = 1;
const bridge = new Promise(function (resolve) {
  new QWebChannel(qt.webChannelTransport, function (channel) {
    const object = channel.objects.shell;
    object.answered.connect(function (id, ok, payload) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (!ok) { call.reject(payload); return; }
      try { call.resolve(JSON.parse(payload)); } catch (e) { call.reject(String(e)); }
    });
    resolve(object);
  });
});
function invoke(command, args) {
  return new Promise(function (resolve, reject) {
    // Converted here, so that a name or arguments that cannot be converted reject the call.
    const name = String(command);
    const argsJson = JSON.stringify(args === undefined ? {} : args);
    const id = nextId++;
    pending.set(id, { resolve: resolve, reject: reject });
    bridge.then(function (object) { object.invoke(id, name, argsJson); });
  });
}
Object.defineProperty(window, '__LUDORA__', {
  value: Object.freeze({ core: Object.freeze({ invoke: invoke }) }),
  enumerable: false, configurable: false, writable: false
});
})();
)js";

QString interface_script() {
  QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  library.open(QIODevice::ReadOnly);
  return QString::fromUtf8(kInterfacePrologue) + QString::fromUtf8(library.readAll()) +
         QString::fromUtf8(kInterfaceEpilogue);
}

bool is_local_page(const QUrl& address) {
  // This engine serves local content only under the custom scheme.
  return address.scheme() == QLatin1String("app") && address.host() == QLatin1String("localhost");
}

std::string unsupported_text(std::string_view key) {
  return "Command " + std::string(key) + " is not supported by this shell";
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

std::optional<json> window_command(const WindowRef& w, std::string_view name) {
  auto size_json = [](std::optional<Size> s) -> std::optional<json> {
    if (!s) return std::nullopt;
    return json{{"width", s->width}, {"height", s->height}};
  };
  auto position_json = [](std::optional<Position> p) -> std::optional<json> {
    if (!p) return std::nullopt;
    return json{{"x", p->x}, {"y", p->y}};
  };
  auto flag = [](std::optional<bool> b) -> std::optional<json> {
    if (!b) return std::nullopt;
    return *b;
  };
  if (name == "inner_size") return size_json(inner_size(w));
  if (name == "outer_size") return size_json(outer_size(w));
  if (name == "inner_position") return position_json(inner_position(w));
  if (name == "outer_position") return position_json(outer_position(w));
  if (name == "scale_factor") {
    auto f = scale_factor(w);
    if (!f) return std::nullopt;
    return *f;
  }
  if (name == "is_fullscreen") return flag(is_fullscreen(w));
  if (name == "is_minimized") return flag(is_minimized(w));
  if (name == "is_maximized") return flag(is_maximized(w));
  if (name == "is_focused") return flag(is_focused(w));
  if (name == "is_decorated") return flag(is_decorated(w));
  if (name == "is_visible") return flag(is_visible(w));
  if (name == "title") {
    auto t = title(w);
    if (!t) return std::nullopt;
    return *t;
  }
  return std::nullopt;
}

// Commands of the shell's own groups that this shell answers; others are refused as unsupported.
CommandReply run_shell_command(const AppHandle& app, const WindowRef& w, std::string_view key) {
  const std::string_view body = key.substr(std::string_view("plugin:").size());
  const auto bar = body.find('|');
  const std::string_view group = body.substr(0, bar);
  const std::string_view name = bar == std::string_view::npos ? std::string_view() : body.substr(bar + 1);
  std::optional<json> answer;
  if (group == "app") answer = app_command(app, name);
  if (group == "window") answer = window_command(w, name);
  if (!answer) return {false, unsupported_text(key)};
  return {true, answer->dump()};
}

class Bridge : public QObject {
  Q_OBJECT
 public:
  Bridge(const AppHandle& app, ShellWindow* window) : QObject(window->page()), app_(app.state), window_(window) {}

  // Slot for the page: `id` pairs the answer with the call; `args` is JSON text.
  Q_INVOKABLE void invoke(int id, const QString& command, const QString& args) {
    auto app_state = app_.lock();
    if (!app_state || !window_) return;
    const AppHandle app{app_state};
    const std::string key = command.toStdString();
    // Who is asking comes from the engine: the page's committed address and its window.
    const std::shared_ptr<WindowSlot> slot = find_slot();
    const std::string label = slot ? slot->label : std::string();
    const config::Sender sender{is_local_page(window_->page()->url()), label, label};
    const WindowRef ref{slot};

    switch (config::decide_access(app_state->context.grants, key, sender)) {
      case config::AccessVerdict::Refused:
        answer(id, {false, config::not_allowed_text(key)});
        return;
      case config::AccessVerdict::RunShellCommand:
        answer(id, run_shell_command(app, ref, key));
        return;
      case config::AccessVerdict::RunProgramCommand:
        break;
    }
    const CommandHandler& handler = app_state->builder.command_handler;
    QPointer<Bridge> self(this);
    Responder respond = [app, self, id](CommandReply reply) {
      post_to_ui(app, [self, id, reply = std::move(reply)] {
        if (self) self->answer(id, reply);
      });
    };
    const CommandRequest request{key, args.toStdString(), ref};
    if (!handler || !handler(app, request, respond)) answer(id, {false, config::not_found_text(key)});
  }

 signals:
  void answered(int id, bool ok, const QString& payload);

 private:
  void answer(int id, const CommandReply& reply) {
    emit answered(id, reply.ok, QString::fromStdString(reply.payload));
  }

  std::shared_ptr<WindowSlot> find_slot() const {
    auto app_state = app_.lock();
    if (!app_state) return nullptr;
    for (const auto& slot : app_state->windows)
      if (slot->window == window_) return slot;
    return nullptr;
  }

  std::weak_ptr<AppState> app_;
  QPointer<ShellWindow> window_;
};

}  // namespace

void attach_bridge(const AppHandle& app, ShellWindow* window, QWebChannel* channel) {
  auto* bridge = new Bridge(app, window);
  channel->registerObject(QStringLiteral("shell"), bridge);

  QWebEngineScript script;
  script.setName(QStringLiteral("ludora-interface"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(interface_script());
  window->page()->scripts().insert(script);
}

}  // namespace oru::shell

#include "bridge.moc"
