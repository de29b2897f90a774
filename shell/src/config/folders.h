#pragma once
// Per-user folders named by the application identifier.
#include <filesystem>
#include <optional>
#include <string_view>

namespace oru::config {

// Where the window-state file lives: the roaming application-data folder on
// Windows, the XDG configuration home elsewhere, then a folder named by `identifier`.
std::optional<std::filesystem::path> config_folder(std::string_view identifier);

// Where the web view keeps cookies, site storage and caches: the local
// application-data folder on Windows, the XDG data home elsewhere.
std::optional<std::filesystem::path> data_folder(std::string_view identifier);

}  // namespace oru::config
