/*
 * Turns three JSON texts into one ConfigContext: the configuration, the capability and the
 * permission catalogue. The configuration is read first, field by field, and then the capability's
 * permissions are expanded through the catalogue into command keys with their grants. The helpers
 * report trouble by throwing, and make_context catches it at one place and returns it as an error,
 * so a caller gets a whole context or a message, never a half-filled value.
 */
#include "config/config.h"

#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>

#include "config/embedded_documents.h"

namespace oru::config {

using nlohmann::json;

namespace {

// An absent key and an explicit null both leave `out` as it was, so the default member values in
// config.h act as the configuration's defaults. A present value of the wrong type throws.
template <typename T>
void read_optional(const json& obj, const char* key, T& out) {
  if (auto it = obj.find(key); it != obj.end() && !it->is_null()) out = it->get<T>();
}

// Chosen over the general template when the field is itself optional: it reads the inner type, and
// the field stays empty when the key is absent or null.
template <typename T>
void read_optional(const json& obj, const char* key, std::optional<T>& out) {
  if (auto it = obj.find(key); it != obj.end() && !it->is_null()) out = it->get<T>();
}

// The label is the one required key. For example, {"label": "main", "width": 1024} gives a
// resizable window of 1024 by 600. Unknown keys are ignored.
WindowEntry read_window(const json& w) {
  WindowEntry e;
  e.label = w.at("label").get<std::string>();
  read_optional(w, "create", e.create);
  read_optional(w, "url", e.url);
  read_optional(w, "title", e.title);
  read_optional(w, "width", e.width);
  read_optional(w, "height", e.height);
  read_optional(w, "minWidth", e.min_width);
  read_optional(w, "minHeight", e.min_height);
  read_optional(w, "center", e.center);
  read_optional(w, "resizable", e.resizable);
  read_optional(w, "maximizable", e.maximizable);
  read_optional(w, "minimizable", e.minimizable);
  read_optional(w, "closable", e.closable);
  read_optional(w, "fullscreen", e.fullscreen);
  read_optional(w, "maximized", e.maximized);
  read_optional(w, "visible", e.visible);
  read_optional(w, "focus", e.focus);
  read_optional(w, "decorations", e.decorations);
  read_optional(w, "transparent", e.transparent);
  read_optional(w, "dragDropEnabled", e.drag_drop_enabled);
  read_optional(w, "zoomHotkeysEnabled", e.zoom_hotkeys_enabled);
  read_optional(w, "useHttpsScheme", e.use_https_scheme);
  read_optional(w, "backgroundColor", e.background_color);
  read_optional(w, "backgroundThrottling", e.background_throttling);
  read_optional(w, "javascriptDisabled", e.javascript_disabled);
  read_optional(w, "incognito", e.incognito);
  read_optional(w, "dataDirectory", e.data_directory);
  read_optional(w, "userAgent", e.user_agent);
  read_optional(w, "devtools", e.devtools);
  return e;
}

// Expands a permission or permission set into command keys.
void expand_permission(const json& catalogue, const std::string& name, int depth,
                       const std::function<void(std::string)>& add) {
  // The outermost call has depth 0, so depth 8 is still accepted. A set that contains itself ends
  // here with an error instead of exhausting the stack.
  if (depth > 8) throw std::runtime_error("наборы разрешений вложены слишком глубоко: " + name);
  const json& sets = catalogue.at("sets");
  // Sets are searched before permissions, so a name present in both is taken as a set.
  if (auto s = sets.find(name); s != sets.end()) {
    for (const auto& member : *s) expand_permission(catalogue, member.get<std::string>(), depth + 1, add);
    return;
  }
  const json& perms = catalogue.at("permissions");
  auto p = perms.find(name);
  if (p == perms.end()) throw std::runtime_error("неизвестное разрешение: " + name);
  // A permission is an array of a group name and a list of commands: ["window", ["close"]] yields
  // the key "plugin:window|close".
  const auto group = p->at(0).get<std::string>();
  for (const auto& command : p->at(1)) add("plugin:" + group + "|" + command.get<std::string>());
}

Grants read_grants(const json& capability, const json& catalogue) {
  Grants grants;
  // These names come from the whole catalogue, sets first, whether or not the capability uses
  // them.
  for (const auto& [name, _] : catalogue.at("sets").items()) grants.known_permissions.push_back(name);
  for (const auto& [name, _] : catalogue.at("permissions").items()) grants.known_permissions.push_back(name);

  const bool local = capability.at("local").get<bool>();
  const auto windows = capability.at("windows").get<std::vector<std::string>>();
  const auto webviews = capability.value("webviews", std::vector<std::string>{});
  for (const auto& permission : capability.at("permissions")) {
    expand_permission(catalogue, permission.get<std::string>(), 0, [&](std::string key) {
      // The key is copied into the grant before the next line moves it into the map.
      Grant g{key, local, windows, webviews};
      // Permissions may overlap and yield the same key twice. Replacing the entry loses nothing,
      // because all grants of one capability share the same scope.
      grants.by_key.insert_or_assign(std::move(key), std::move(g));
    });
  }
  return grants;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  v.text = std::string(text);
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    // For "1.20.3" the pieces end at 1, 4 and 6. A missing dot gives npos and an empty piece gives
    // end == pos.
    const std::size_t end = i < 2 ? text.find('.', pos) : text.size();
    if (end == std::string_view::npos || end == pos) return std::nullopt;
    const auto piece = text.substr(pos, end - pos);
    if (piece.size() > 1 && piece[0] == '0') return std::nullopt;  // no leading zeros
    auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), *parts[i]);
    // The number must fill its piece; a sign, a stray character or a value beyond 64 bits fails
    // here.
    if (ec != std::errc{} || ptr != piece.data() + piece.size()) return std::nullopt;
    pos = end + 1;
  }
  return v;
}

Result<ConfigContext> make_context(std::string_view config_doc, std::string_view capability_doc,
                                   std::string_view permissions_doc) {
  try {
    const json doc = json::parse(config_doc);
    ConfigContext ctx;
    AppConfig& c = ctx.config;
    c.product_name = doc.at("productName").get<std::string>();
    const auto version_text = doc.at("version").get<std::string>();
    auto version = parse_semantic_version(version_text);
    // Returned directly so that the message can quote the refused text.
    if (!version) return error("неверная версия \"" + version_text + "\"");
    c.version = *version;
    c.identifier = doc.at("identifier").get<std::string>();

    const json& app = doc.at("app");
    for (const auto& w : app.at("windows")) c.windows.push_back(read_window(w));
    if (auto s = app.find("security"); s != app.end()) {
      read_optional(*s, "csp", c.security.csp);
      read_optional(*s, "devCsp", c.security.dev_csp);
      read_optional(*s, "freezePrototype", c.security.freeze_prototype);
      // The JSON object keeps its keys sorted, so headers are stored in name order, not in
      // document order.
      if (auto h = s->find("headers"); h != s->end())
        for (const auto& [name, value] : h->items()) c.security.headers.emplace_back(name, value.get<std::string>());
    }
    read_optional(app, "globalPageInterface", c.global_page_interface);

    const json& build = doc.at("build");
    c.build.content_dir = build.at("contentDir").get<std::string>();
    read_optional(build, "devUrl", c.build.dev_url);
    read_optional(build, "icons", c.build.icons);

    const json& pkg = doc.at("package");
    c.package.package_name = pkg.at("packageName").get<std::string>();
    c.package.description = pkg.at("description").get<std::string>();
    read_optional(pkg, "authors", c.package.authors);

    ctx.grants = read_grants(json::parse(capability_doc), json::parse(permissions_doc));
    return ctx;
  } catch (const std::exception& e) {
    return error(e.what());
  }
}

Result<ConfigContext> make_builtin_context() {
  return make_context(embedded::kConfigDocument, embedded::kCapabilityDocument, embedded::kPermissionsDocument);
}

// The pointer refers into config.windows and is valid only while that vector lives unchanged; null
// means no such label. Duplicate labels are not refused on reading, so the first one wins.
const WindowEntry* find_window_entry(const AppConfig& config, std::string_view label) {
  for (const auto& w : config.windows)
    if (w.label == label) return &w;
  return nullptr;
}

}  // namespace oru::config
