// Linux desktops name the download folder by the freedesktop user-directories convention.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "downloads/download_folder.h"

namespace oru::downloads {

namespace {
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The file is a few lines; anything much larger is not one.
constexpr std::streamsize kMaxUserDirsBytes = 64 * 1024;

std::optional<std::string> read_small_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(kMaxUserDirsBytes), '\0');
  in.read(text.data(), kMaxUserDirsBytes);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}
}  // namespace

Result<std::filesystem::path> download_folder(Language language) {
  XdgFolderSources sources{environment("XDG_DOWNLOAD_DIR"), environment("HOME"), environment("XDG_CONFIG_HOME"), {}};
  if (auto file = user_dirs_file(sources.config_home, sources.home)) sources.user_dirs = read_small_file(*file);
  if (auto folder = choose_xdg_download_folder(sources)) return *folder;
  return error(no_download_folder_text(language));
}

}  // namespace oru::downloads
