#include "instance_guard/runtime_folder_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace oru::instance_guard {

RuntimeFolder choose_runtime_folder(const char* xdg_runtime_dir, std::string_view private_base,
                                    std::string_view identifier) {
  struct stat info {};
  if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] == '/' && ::stat(xdg_runtime_dir, &info) == 0 &&
      S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
    return {xdg_runtime_dir, {}};
  }
  std::string path(private_base);
  path += '/';
  path += identifier;
  path += '-';
  path += std::to_string(::geteuid());
  if (::mkdir(path.c_str(), 0700) == 0) {
    ::chmod(path.c_str(), 0700);  // the umask may have taken bits away
  } else if (errno != EEXIST) {
    return {{}, "не удалось создать папку " + path + ": " + std::strerror(errno)};
  }
  if (::lstat(path.c_str(), &info) != 0) return {{}, "не удалось открыть папку " + path + ": " + std::strerror(errno)};
  // Anyone may create this name first in a shared /tmp: use it only if it is ours and private.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) {
    return {{}, "папка " + path + " не годится: нужна своя папка (не ссылка) с правами 0700"};
  }
  return {path, {}};
}

}  // namespace oru::instance_guard
