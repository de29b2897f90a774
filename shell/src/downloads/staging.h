#pragma once
// A download is written under a temporary name in the download folder and renamed at the end,
// so that no partial file ever carries the final name and no existing file is replaced.
// Errors are in the player's words, for the download strip.
#include <filesystem>
#include <string>
#include <string_view>

#include "downloads/messages.h"
#include "result/result.h"

namespace oru::downloads {

// Creates the folder (and its parents) when missing; an error when it cannot be made or is no folder.
Status prepare_folder(const std::filesystem::path& folder, Language language);

// Creates an empty file of a new temporary name for `name` in the folder, never reusing a file
// that exists; returns the temporary name.
Result<std::string> reserve_temporary(const std::filesystem::path& folder, std::string_view name, Language language);

// Renames the finished temporary file to `name`, or to the first numbered name that is free,
// without ever replacing a file; returns the name it got. On failure the temporary file stays.
Result<std::string> publish(const std::filesystem::path& folder, std::string_view temporary, std::string_view name,
                            Language language);

// Removes a temporary file; a file already gone is no failure.
void discard(const std::filesystem::path& folder, std::string_view temporary);

}  // namespace oru::downloads
