#pragma once
// Where downloads are saved: the user's download folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "downloads/messages.h"
#include "result/result.h"

namespace oru::downloads {

// What the freedesktop user-directories convention reads, as found (an unset variable is "").
struct XdgFolderSources {
  std::string download_dir;  // $XDG_DOWNLOAD_DIR
  std::string home;          // $HOME
  std::string config_home;   // $XDG_CONFIG_HOME
  std::optional<std::string> user_dirs;  // the text of user-dirs.dirs, when it could be read
};

// The file that names the user's folders: $XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs.
std::optional<std::filesystem::path> user_dirs_file(std::string_view config_home, std::string_view home);

// The value of one entry of a user-dirs.dirs text (XDG_NAME_DIR="$HOME/yyy" or XDG_NAME_DIR="/yyy",
// shell-escaped; the last line wins); nothing when absent or in any other form.
std::optional<std::filesystem::path> user_dirs_entry(std::string_view text, std::string_view key, std::string_view home);

// An absolute $XDG_DOWNLOAD_DIR, else the user-dirs.dirs entry, else ~/Downloads; nothing without a home.
std::optional<std::filesystem::path> choose_xdg_download_folder(const XdgFolderSources& sources);

// The current user's download folder, as the system names it (the Downloads known folder on
// Windows); an error in the player's words when the system names none.
Result<std::filesystem::path> download_folder(Language language);

}  // namespace oru::downloads
