// Windows names the download folder as a known folder (normally %USERPROFILE%\Downloads).
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>

#include "downloads/download_folder.h"

namespace oru::downloads {

// Asks the shell for the known folder first and falls back to Downloads under USERPROFILE; an
// error results only when that variable is unset or empty too.
Result<std::filesystem::path> download_folder(Language language) {
  PWSTR raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_DEFAULT, nullptr, &raw);
  std::optional<std::filesystem::path> folder;
  if (SUCCEEDED(hr) && raw) folder = std::filesystem::path(raw);
  // The buffer must be freed on failure too, and null is allowed here.
  CoTaskMemFree(raw);
  if (folder) return *folder;
  if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
    return std::filesystem::path(profile) / L"Downloads";
  return error(no_download_folder_text(language));
}

}  // namespace oru::downloads
