#pragma once
// The file operation that the standard library lacks: file_exists when the target exists.
#include <filesystem>
#include <system_error>

namespace oru::downloads {

std::error_code rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace oru::downloads
