/*
 * Finds the per-user folders by the XDG rules: a base folder from the environment, then the
 * identifier appended. The paths are only composed, not created, and without a usable base the
 * result is empty.
 */
#include <cstdlib>

#include "config/folders.h"

namespace oru::config {

namespace {
// XDG Base Directory: an absolute $VAR, else $HOME/<fallback>; relative values are ignored.
std::optional<std::filesystem::path> xdg_base(const char* var, const char* home_relative) {
  // An empty or relative value falls through to HOME, so the result never depends on the working
  // directory.
  if (const char* v = std::getenv(var); v && *v && v[0] == '/') return std::filesystem::path(v);
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::filesystem::path(home) / home_relative;
  return std::nullopt;
}
}  // namespace

std::optional<std::filesystem::path> config_folder(std::string_view identifier) {
  auto base = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / std::filesystem::path(identifier);
}

std::optional<std::filesystem::path> data_folder(std::string_view identifier) {
  auto base = xdg_base("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / std::filesystem::path(identifier);
}

}  // namespace oru::config
