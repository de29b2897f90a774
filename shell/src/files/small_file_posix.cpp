#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/small_file.h"

namespace oru::files {

Result<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_bytes) {
  // O_NOFOLLOW refuses a symbolic link; O_NONBLOCK keeps a FIFO from holding the open.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return error(std::strerror(errno));
  struct stat info {};
  std::string text;
  std::string failure;
  if (::fstat(fd, &info) != 0) {
    failure = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    failure = "not a regular file";
  } else if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    failure = "too large";
  } else {
    // The file may grow while it is read: read one byte past the limit to notice.
    text.resize(max_bytes + 1);
    std::size_t used = 0;
    while (used < text.size()) {
      const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failure = std::strerror(errno);
        break;
      }
      if (got == 0) break;
      used += static_cast<std::size_t>(got);
    }
    if (failure.empty() && used > max_bytes) failure = "too large";
    text.resize(used);
  }
  ::close(fd);
  if (!failure.empty()) return error(failure);
  return text;
}

}  // namespace oru::files
