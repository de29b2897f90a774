#pragma once
// The program's built-in configuration: one read-only value made once at start-up
// from the documents compiled into the program.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/access.h"
#include "result/result.h"

namespace oru::config {

// File name of the configuration document, as messages name it.
inline constexpr std::string_view kConfigDocumentName = "ludora.conf.json";
// The label of the entry that the program's one window is made from; the window-state file keys
// the window's record by it.
inline constexpr std::string_view kMainWindowLabel = "main";

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string text;
};

struct WindowEntry {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool visible = true, focus = true, decorations = true, transparent = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool use_https_scheme = false;
  std::optional<std::array<std::uint8_t, 4>> background_color;
  std::optional<std::string> background_throttling;
  bool javascript_disabled = false;
  bool incognito = false;
  std::optional<std::string> data_directory;
  std::optional<std::string> user_agent;
  std::optional<bool> devtools;
};

struct Security {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct BuildInputs {
  std::string content_dir;
  std::optional<std::string> dev_url;
  std::vector<std::string> icons;
};

struct PackageInfo {
  std::string package_name;
  std::string description;
  std::vector<std::string> authors;
};

struct AppConfig {
  std::string product_name;
  SemanticVersion version;
  std::string identifier;
  std::vector<WindowEntry> windows;
  Security security;
  bool global_page_interface = false;
  BuildInputs build;
  PackageInfo package;
};

// Everything the shell is given at start: configuration and page grants.
struct ConfigContext {
  AppConfig config;
  Grants grants;
};

std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Builds the context from document texts (used by tests with documents of their own); the
// error says what is wrong with them.
Result<ConfigContext> make_context(std::string_view config_doc, std::string_view capability_doc,
                                   std::string_view permissions_doc);

// Builds the context from the documents compiled into the program.
Result<ConfigContext> make_builtin_context();

// First window entry with exactly this label, in configured order.
const WindowEntry* find_window_entry(const AppConfig& config, std::string_view label);

}  // namespace oru::config
