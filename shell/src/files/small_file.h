#pragma once
// Reading a small file of the program's own, safely against what may be found in its place.
#include <cstddef>
#include <filesystem>
#include <string>

#include "result/result.h"

namespace oru::files {

// The whole content of `file` when it is a regular file (not a link to one) of at most
// `max_bytes`; otherwise, or when it cannot be read, an error. Never blocks on a FIFO or device.
Result<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_bytes);

}  // namespace oru::files
