#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

// Open without sharing for deletion: nobody else can delete or exclusively open the file while
// it is held, and the system closes the handle however the process ends.
std::error_code HeldFile::create(const std::filesystem::path& path, HeldFile& held) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  held.release();
  held.handle_ = reinterpret_cast<std::intptr_t>(file);
  return {};
}

void HeldFile::release() {
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, kNone)));
}

namespace {

// Whether any process (this one included) has the file open; a link is never followed and counts as held.
bool is_held(const std::filesystem::path& path) {
  // Sharing nothing: refused while any handle is open on it.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  BY_HANDLE_FILE_INFORMATION information;
  const bool link = !GetFileInformationByHandle(file, &information) ||
                    (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  CloseHandle(file);
  return link;
}

// The names in an open folder when all of them are files (no link, no folder); nothing otherwise.
bool list_files(HANDLE folder, std::vector<std::wstring>& names) {
  alignas(FILE_ID_BOTH_DIR_INFO) unsigned char buffer[16 * 1024];
  while (GetFileInformationByHandleEx(folder, FileIdBothDirectoryInfo, buffer, sizeof buffer)) {
    for (const unsigned char* at = buffer;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
      if (name != L"." && name != L"..") {
        if (entry->FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
        names.push_back(name);
      }
      if (!entry->NextEntryOffset) break;
      at += entry->NextEntryOffset;
    }
  }
  return GetLastError() == ERROR_NO_MORE_FILES;
}

}  // namespace

bool remove_folder_of_released_mark(const std::filesystem::path& folder, const std::filesystem::path& name,
                                    std::string_view mark) {
  const std::filesystem::path path = folder / name;
  // Held open without sharing deletion, nobody can move or replace the folder until it is
  // closed; it is listed and deleted through this handle.
  const HANDLE handle = CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool removed = false;
  BY_HANDLE_FILE_INFORMATION information;
  std::vector<std::wstring> files;
  const std::wstring mark_name(mark.begin(), mark.end());  // ASCII
  if (GetFileInformationByHandle(handle, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
      !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && list_files(handle, files) &&
      std::find(files.begin(), files.end(), mark_name) != files.end() && !is_held(path / mark_name)) {
    removed = true;
    for (const std::wstring& file : files)
      if (!DeleteFileW((path / file).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) removed = false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    // Refused, leaving the folder, when anything came into it meanwhile.
    removed = removed && SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  }
  CloseHandle(handle);
  return removed;
}

}  // namespace oru::downloads
