#pragma once
// Where the guard keeps its lock file and socket on Linux.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "result/result.h"

namespace oru::instance_guard {

// What the system says about a folder (stat, or lstat for the private fallback).
struct FolderFacts {
  bool is_directory = false;
  uid_t owner = 0;
  mode_t mode = 0;  // permission bits with set-id and sticky bits
};

// A folder that only `user` can use: a directory of theirs whose mode is exactly 0700, as the
// XDG base-directory rules require of XDG_RUNTIME_DIR. Another user who can write into the folder
// could take the lock and listen on the socket path, and so receive every later start.
bool is_private_folder(const FolderFacts& facts, uid_t user);

// `xdg_runtime_dir` when it is an absolute path to a private folder (above) of ours; otherwise
// `private_base`/<identifier>-<uid>, created with mode 0700 and used only if it is a private
// folder of ours and not a symbolic link. The error names the folder that could not be used.
Result<std::string> choose_runtime_folder(const char* xdg_runtime_dir, std::string_view private_base,
                                          std::string_view identifier);

}  // namespace oru::instance_guard
