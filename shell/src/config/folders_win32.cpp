/*
 * Finds the per-user folders by asking the Windows shell for a known folder and appending the
 * identifier.
 */
#include <shlobj.h>
#include <windows.h>

#include "config/folders.h"

namespace oru::config {

namespace {
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id, std::string_view identifier) {
  PWSTR raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  std::optional<std::filesystem::path> result;
  // u8path reads the identifier as UTF-8; a path made from plain char would use the active code
  // page.
  if (SUCCEEDED(hr) && raw) result = std::filesystem::path(raw) / std::filesystem::u8path(identifier);
  // The buffer must be released even after a failed call, and CoTaskMemFree accepts null.
  CoTaskMemFree(raw);
  return result;
}
}  // namespace

std::optional<std::filesystem::path> config_folder(std::string_view identifier) {
  return known_folder(FOLDERID_RoamingAppData, identifier);
}

std::optional<std::filesystem::path> data_folder(std::string_view identifier) {
  return known_folder(FOLDERID_LocalAppData, identifier);
}

}  // namespace oru::config
