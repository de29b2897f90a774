#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

#include "downloads/file_ops.h"

namespace oru::downloads {

namespace {
std::error_code last_error() { return {errno, std::generic_category()}; }
}  // namespace

std::error_code rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return last_error();
  // File systems without that flag (network ones): a hard link, too, never replaces a file.
  if (::link(from.c_str(), to.c_str()) != 0) return last_error();
  ::unlink(from.c_str());
  return {};
}

HeldFile::HeldFile(HeldFile&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  release();
  handle_ = std::exchange(other.handle_, kNone);
  return *this;
}

// An flock lock belongs to the open file: the kernel drops it when the last descriptor closes,
// however the process ends.
std::error_code HeldFile::create(const std::filesystem::path& path, HeldFile& held) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return last_error();
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const std::error_code error = last_error();
    ::close(fd);
    ::unlink(path.c_str());
    return error;
  }
  held.release();
  held.handle_ = fd;
  return {};
}

void HeldFile::release() {
  if (handle_ != kNone) ::close(static_cast<int>(std::exchange(handle_, kNone)));
}

bool is_held(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return true;
  // Another open file of the same process conflicts too.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

}  // namespace oru::downloads
