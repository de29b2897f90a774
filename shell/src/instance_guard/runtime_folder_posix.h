#pragma once
// Where the guard keeps its lock file and socket on Linux.
#include <string>
#include <string_view>

namespace oru::instance_guard {

struct RuntimeFolder {
  std::string path;   // set when usable
  std::string error;  // set when refused
};

// `xdg_runtime_dir` when it is an absolute path to a directory owned by us;
// otherwise `private_base`/<identifier>-<uid>, created with mode 0700 and used
// only if it is a directory (not a symbolic link) owned by us with mode 0700.
RuntimeFolder choose_runtime_folder(const char* xdg_runtime_dir, std::string_view private_base,
                                    std::string_view identifier);

}  // namespace oru::instance_guard
