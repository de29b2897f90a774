#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The names in an open folder when all of them are regular files; nothing otherwise.
bool list_files(int folder, std::vector<std::string>& names) {
  const int copy = ::dup(folder);  // closedir closes the descriptor it is given
  if (copy < 0) return false;
  DIR* const listing = ::fdopendir(copy);
  if (!listing) {
    ::close(copy);
    return false;
  }
  bool only_files = true;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
      only_files = false;
      break;
    }
    names.emplace_back(name);
  }
  only_files = only_files && errno == 0;
  ::closedir(listing);
  return only_files;
}

}  // namespace

bool remove_folder_of_released_mark(const std::filesystem::path& folder, const std::filesystem::path& name,
                                    std::string_view mark) {
  const Descriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent) return false;
  const Descriptor candidate(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!candidate) return false;
  std::vector<std::string> files;
  if (!list_files(candidate.get(), files)) return false;
  if (std::find(files.begin(), files.end(), mark) == files.end()) return false;
  // Locked for the removal, so that no other run takes the folder meanwhile.
  const Descriptor mark_file(
      ::openat(candidate.get(), std::string(mark).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!mark_file || ::flock(mark_file.get(), LOCK_EX | LOCK_NB) != 0) return false;
  for (const std::string& file : files)
    if (::unlinkat(candidate.get(), file.c_str(), 0) != 0 && errno != ENOENT) return false;
  // Fails, leaving it, when anything came into the folder meanwhile or a link took its place.
  return ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace oru::downloads
