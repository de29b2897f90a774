#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

}  // namespace oru::downloads
