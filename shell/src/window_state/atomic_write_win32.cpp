/*
 * Builds the new content in a temporary file beside the target, then moves it over the target.
 * Writing, flushing and moving each run only if nothing failed before, while the handle is closed
 * in every case. The first error is the one returned.
 */
#include "window_state/atomic_write.h"

#include <algorithm>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace oru::window_state {
namespace {

std::error_code last_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

std::error_code write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so larger input goes out in pieces: 2.5 GiB takes at least
    // three calls, of 1, 1 and 0.5 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_error();
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

std::error_code write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  // The process id keeps two processes (say, two logon sessions) off one temporary file.
  const std::wstring temporary =
      target.native() + L"." + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();

  std::error_code error = write_all(file, bytes);
  if (!error && !::FlushFileBuffers(file)) error = last_error();
  if (!::CloseHandle(file) && !error) error = last_error();
  // Must follow the close: the file was opened with share mode 0, which blocks a rename while the
  // handle is open.
  if (!error && !::MoveFileExW(temporary.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = last_error();
  }
  if (error) ::DeleteFileW(temporary.c_str());
  return error;
}

}  // namespace oru::window_state
