#include <windows.h>

#include "downloads/file_ops.h"

namespace oru::downloads {

namespace {
std::error_code last_error() {
  const DWORD code = GetLastError();
  // The conditions that callers and the strip's texts tell apart.
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return std::make_error_code(std::errc::file_exists);
    case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
    case ERROR_WRITE_PROTECT: return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_FILENAME_EXCED_RANGE: return std::make_error_code(std::errc::filename_too_long);
    default: return {static_cast<int>(code), std::system_category()};
  }
}
}  // namespace

std::error_code rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
  return last_error();
}

}  // namespace oru::downloads
