#pragma once
// Replacing a file so that a crash or power loss leaves either the old or the new content.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace oru::window_state {

// Writes `bytes` to a temporary file in the target's folder, flushes it to the disk and renames
// it over `target`. On failure the target is untouched, the temporary file is removed and the
// system error is returned; an empty error_code means success.
std::error_code write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace oru::window_state
