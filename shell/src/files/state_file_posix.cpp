/*
 * Reads a small file whole, and replaces one in two steps that callers can also take separately.
 * stage_file puts the bytes into a new neighbour through write_all, then flushes and closes it;
 * commit_staged_file renames that file over the target and then syncs the folder. The flush has to
 * come before the rename, or a power loss could leave the target's name on content that had not
 * reached the disk. The two steps share no state but the paths in StagedFile.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "files/state_file.h"
#include "files/unique_fd.h"

namespace oru::files {
namespace {

Error system_failure(std::string_view what, const std::filesystem::path& path, int error_number) {
  return error(std::string(what) + " " + path_text(path) + ": " + std::strerror(error_number));
}

Status write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_failure("не удалось записать", path, errno);
    }
    // write may take fewer bytes than it was offered, so the loop goes on with the rest: if 4 of
    // 10 bytes were written, the next call gets the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return success();
}

// Makes a rename durable. Some file systems cannot sync a folder; the new content is already on
// the disk by then, so that failure is not the caller's.
void sync_folder(const std::filesystem::path& folder) {
  const UniqueFd directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd >= 0) ::fsync(directory.fd);
}

}  // namespace

Result<std::string> read_state_file(const std::filesystem::path& file, std::size_t max_bytes) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
  const UniqueFd in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (in.fd < 0) return system_failure("не удалось открыть", file, errno);
  struct stat info {};
  // The facts come from the open descriptor and not from the path, so they describe the very file
  // that is read below even if the path is replaced meanwhile.
  if (::fstat(in.fd, &info) != 0) return system_failure("не удалось открыть", file, errno);
  if (!S_ISREG(info.st_mode)) return error("не обычный файл: " + path_text(file));
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    return error("файл больше " + std::to_string(max_bytes) + " байт: " + path_text(file));
  }
  std::string text;
  std::array<char, 8192> buffer;
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_failure("не удалось прочитать", file, errno);
    }
    if (n == 0) return text;
    text.append(buffer.data(), static_cast<std::size_t>(n));
    // It may grow while being read.
    if (text.size() > max_bytes) return error("файл больше " + std::to_string(max_bytes) + " байт: " + path_text(file));
  }
}

Result<StagedFile> stage_file(const std::filesystem::path& target, std::string_view bytes) {
  // Appending to the full path keeps the new file in the target's folder, and so normally on the
  // same file system, which rename needs.
  std::string temporary = target.native() + ".XXXXXX";  // mkostemp puts letters and digits there
  UniqueFd out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.fd < 0) return system_failure("не удалось создать файл рядом с", target, errno);
  Status written = write_all(out.fd, bytes, temporary);
  if (written && ::fsync(out.fd) != 0) written = system_failure("не удалось записать на диск", temporary, errno);
  // close stands first in the condition so that it also runs after a failed write; `&& written`
  // then keeps the earlier error.
  if (out.close() != 0 && written) written = system_failure("не удалось записать", temporary, errno);
  if (!written) {
    ::unlink(temporary.c_str());
    return Error{written.error()};
  }
  return StagedFile{temporary, target};
}

Status commit_staged_file(const StagedFile& staged) {
  if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
    // Kept before unlink, which may change errno.
    const int error_number = errno;
    ::unlink(staged.temporary.c_str());
    return system_failure("не удалось заменить", staged.target, error_number);
  }
  sync_folder(staged.target.parent_path());
  return success();
}

}  // namespace oru::files
