/*
 * Opens the path without following a link, checks through the open handle that it is a disk file
 * within the limit, then reads it. Checking the handle rather than the path means the file checked
 * is the file read. Later failures are collected in a string, so one CloseHandle serves every
 * outcome.
 */
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "files/small_file.h"

namespace oru::files {

Result<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_bytes) {
  // Opening the reparse point itself lets a link be told from the file it names.
  const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return error("cannot open (error " + std::to_string(::GetLastError()) + ")");
  std::string text;
  std::string failure;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)) {
    failure = "not a regular file";
  } else if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    failure = "not a regular file";
  } else if (info.nFileSizeHigh != 0 || info.nFileSizeLow > max_bytes) {
    failure = "too large";
  } else {
    // The extra byte reveals an oversized read: with a limit of 100, a 101st byte means too large.
    text.resize(max_bytes + 1);
    DWORD got = 0;
    std::size_t used = 0;
    while (used < text.size() &&
           ::ReadFile(handle, text.data() + used, static_cast<DWORD>(text.size() - used), &got, nullptr) && got > 0)
      used += got;
    if (used > max_bytes) failure = "too large";
    text.resize(used);
  }
  ::CloseHandle(handle);
  if (!failure.empty()) return error(failure);
  return text;
}

}  // namespace oru::files
