/*
 * Picks the folder for the guard's files: the one the environment names if it passes
 * is_private_folder, else one made under the given base. Both candidates go through the same test,
 * and the second is tested after mkdir, whether it was just made or already there.
 */
#include "instance_guard/runtime_folder_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace oru::instance_guard {

namespace {

FolderFacts facts_of(const struct stat& info) {
  // The mask drops the file-type bits but keeps set-id and sticky, so a mode such as 02700 does
  // not equal 0700.
  return {S_ISDIR(info.st_mode), info.st_uid, static_cast<mode_t>(info.st_mode & 07777)};
}

}  // namespace

bool is_private_folder(const FolderFacts& facts, uid_t user) {
  return facts.is_directory && facts.owner == user && facts.mode == 0700;
}

Result<std::string> choose_runtime_folder(const char* xdg_runtime_dir, std::string_view private_base,
                                          std::string_view identifier) {
  const uid_t us = ::geteuid();
  struct stat info {};
  if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] == '/' && ::stat(xdg_runtime_dir, &info) == 0 &&
      is_private_folder(facts_of(info), us)) {
    return std::string(xdg_runtime_dir);
  }
  // Base "/tmp", identifier "app" and user 1000 give "/tmp/app-1000".
  std::string path(private_base);
  path += '/';
  path += identifier;
  path += '-';
  path += std::to_string(us);
  if (::mkdir(path.c_str(), 0700) == 0) {
    ::chmod(path.c_str(), 0700);  // the umask may have taken bits away
  } else if (errno != EEXIST) {
    return error("не удалось создать папку " + path + ": " + std::strerror(errno));
  }
  // lstat does not follow a link, so a link at this name is not a directory to the test below.
  if (::lstat(path.c_str(), &info) != 0) return error("не удалось открыть папку " + path + ": " + std::strerror(errno));
  // Anyone may create this name first in a shared /tmp: use it only if it is ours and private.
  if (!is_private_folder(facts_of(info), us)) {
    return error("папка " + path + " не годится: нужна своя папка (не ссылка) с правами 0700");
  }
  return path;
}

}  // namespace oru::instance_guard
