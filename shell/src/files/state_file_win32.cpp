/*
 * Reads a small file whole, and replaces one by staging a neighbour and moving it over the target,
 * all through Win32 calls. stage_file picks a random name, creates the file, fills it with
 * write_all, flushes and closes it; commit_staged_file then moves it into place. The content is
 * flushed before the move, so the target's name does not pass to data still held in memory.
 * Failures carry the number from GetLastError, which has to be read before another system call can
 * replace it.
 */
#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "files/state_file.h"

namespace oru::files {
namespace {

// Tries at most this many temporary names that another writer holds at the same moment.
constexpr int kTemporaryNameTries = 100;

// Owns one handle and cannot be copied, so two owners never close the same one.
// INVALID_HANDLE_VALUE means none, which is also what CreateFileW returns on failure; close()
// leaves that value behind, so the destructor then does nothing.
struct FileHandle {
  HANDLE handle;
  explicit FileHandle(HANDLE owned) : handle(owned) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
  bool valid() const { return handle != INVALID_HANDLE_VALUE; }
  // Closes now, for a close whose failure counts.
  bool close() { return ::CloseHandle(std::exchange(handle, INVALID_HANDLE_VALUE)) != 0; }
};

Error system_failure(std::string_view what, const std::filesystem::path& path, DWORD error_code) {
  return error(std::string(what) + " " + path_text(path) + ": ошибка " + std::to_string(error_code));
}

Status write_all(HANDLE file, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, and casting a larger size would cut off its high bits. With
    // pieces of at most 1 GiB, 2.5 GiB goes out as 1, 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      return system_failure("не удалось записать", path, ::GetLastError());
    }
    bytes.remove_prefix(written);
  }
  return success();
}

std::wstring random_suffix(std::mt19937& random) {
  static constexpr std::wstring_view kLettersAndDigits =
      L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Both bounds are inclusive: 62 characters give the indexes 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, kLettersAndDigits.size() - 1);
  std::wstring suffix(6, L'0');
  for (wchar_t& c : suffix) c = kLettersAndDigits[pick(random)];
  return suffix;
}

}  // namespace

Result<std::string> read_state_file(const std::filesystem::path& file, std::size_t max_bytes) {
  // Sharing all three kinds of access lets another process write, rename or delete the file while
  // it is being read here.
  const FileHandle in(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.valid()) return system_failure("не удалось открыть", file, ::GetLastError());
  // A folder is not opened without backup semantics; pipes and devices are not disk files.
  if (::GetFileType(in.handle) != FILE_TYPE_DISK) return error("не обычный файл: " + path_text(file));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(in.handle, &size)) return system_failure("не удалось открыть", file, ::GetLastError());
  if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
    return error("файл больше " + std::to_string(max_bytes) + " байт: " + path_text(file));
  }
  std::string text;
  std::array<char, 8192> buffer;
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(in.handle, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
      return system_failure("не удалось прочитать", file, ::GetLastError());
    }
    if (n == 0) return text;
    text.append(buffer.data(), n);
    // It may grow while being read.
    if (text.size() > max_bytes) return error("файл больше " + std::to_string(max_bytes) + " байт: " + path_text(file));
  }
}

Result<StagedFile> stage_file(const std::filesystem::path& target, std::string_view bytes) {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const std::filesystem::path temporary = target.native() + L"." + random_suffix(random);
    // CREATE_NEW fails if the name exists, so another writer's file is not overwritten. Share mode
    // 0 keeps others from opening this one until it is closed.
    FileHandle out(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
    if (!out.valid()) {
      const DWORD error_code = ::GetLastError();
      // Only a name already taken is worth another try; an error such as a missing folder would
      // come back for every name.
      if (error_code == ERROR_FILE_EXISTS) continue;
      return system_failure("не удалось создать файл рядом с", target, error_code);
    }
    Status written = write_all(out.handle, bytes, temporary);
    if (written && !::FlushFileBuffers(out.handle)) {
      written = system_failure("не удалось записать на диск", temporary, ::GetLastError());
    }
    // The handle has to be closed before DeleteFileW below, because it was opened without delete
    // sharing. close() stands first so that it also runs after a failed write, and the earlier
    // error is kept.
    if (!out.close() && written) written = system_failure("не удалось записать", temporary, ::GetLastError());
    if (!written) {
      ::DeleteFileW(temporary.c_str());
      return Error{written.error()};
    }
    return StagedFile{temporary, target};
  }
  // Reached only when each try met an existing name, so that is the error reported.
  return system_failure("не удалось создать файл рядом с", target, ERROR_FILE_EXISTS);
}

Status commit_staged_file(const StagedFile& staged) {
  // Write-through makes the call return only after the move has been flushed to the disk.
  if (!::MoveFileExW(staged.temporary.c_str(), staged.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error_code = ::GetLastError();
    ::DeleteFileW(staged.temporary.c_str());
    return system_failure("не удалось заменить", staged.target, error_code);
  }
  return success();
}

}  // namespace oru::files
