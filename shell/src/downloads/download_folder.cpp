/*
 * Works out the download folder from strings the caller has gathered, reading neither the
 * environment nor the disk itself. user_dirs_file names the file to read, and its text comes back
 * through XdgFolderSources to choose_xdg_download_folder, which tries the sources in order. A
 * relative path counts as absent, so the next source gets its turn.
 */
#include "downloads/download_folder.h"

namespace oru::downloads {

namespace {

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string_view skip_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// A double-quoted, backslash-escaped value at the start of `s`; nothing when unterminated.
std::optional<std::string> quoted_value(std::string_view s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '"') return value;
    // A backslash makes the next character literal, so an escaped quote does not end the value.
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    value += s[i];
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> entry_of_line(std::string_view line, std::string_view key, std::string_view home) {
  line = skip_blanks(line);
  if (!line.starts_with(key)) return std::nullopt;
  line = skip_blanks(line.substr(key.size()));
  // The key was matched only as a prefix; requiring "=" here rejects longer names such as
  // XDG_DOWNLOAD_DIR2.
  if (line.empty() || line.front() != '=') return std::nullopt;
  const auto value = quoted_value(skip_blanks(line.substr(1)));
  if (!value) return std::nullopt;
  constexpr std::string_view kHome = "$HOME";
  const std::string_view v = *value;
  // "$HOME" must be a whole component: "$HOMEWORK/x" fails here and is then refused as relative.
  if (v.starts_with(kHome) && (v.size() == kHome.size() || v[kHome.size()] == '/')) {
    if (!is_absolute(home)) return std::nullopt;
    // Leading slashes must go, because appending an absolute path would discard `home`:
    // "$HOME//Music" under /home/u gives /home/u/Music.
    std::string rest(v.substr(kHome.size()));
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return rest.empty() ? std::filesystem::path(home) : std::filesystem::path(home) / rest;
  }
  if (is_absolute(v)) return std::filesystem::path(v);
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> user_dirs_file(std::string_view config_home, std::string_view home) {
  if (is_absolute(config_home)) return std::filesystem::path(config_home) / "user-dirs.dirs";
  if (is_absolute(home)) return std::filesystem::path(home) / ".config" / "user-dirs.dirs";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_dirs_entry(std::string_view text, std::string_view key, std::string_view home) {
  std::optional<std::filesystem::path> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A later line that does not parse leaves the earlier entry in place.
    if (auto entry = entry_of_line(line, key, home)) found = std::move(entry);
    // On the last line npos + 1 would be 0 and the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return found;
}

std::optional<std::filesystem::path> choose_xdg_download_folder(const XdgFolderSources& sources) {
  if (is_absolute(sources.download_dir)) return std::filesystem::path(sources.download_dir);
  // An unread file or an unusable entry falls through to the default under the home folder.
  if (sources.user_dirs)
    if (auto entry = user_dirs_entry(*sources.user_dirs, "XDG_DOWNLOAD_DIR", sources.home)) return entry;
  if (is_absolute(sources.home)) return std::filesystem::path(sources.home) / "Downloads";
  return std::nullopt;
}

}  // namespace oru::downloads
