#pragma once
// A download is written inside a temporary folder of its own in the download folder and moved
// out under its name at the end, so that no partial file ever carries the final name, no
// existing file is replaced, and whatever the writer keeps beside its file goes with the folder.
// Errors are in the player's words, for the download strip.
#include <filesystem>
#include <string>
#include <string_view>

#include "downloads/messages.h"
#include "result/result.h"

namespace oru::downloads {

// Creates the folder (and its parents) when missing; an error when it cannot be made or is no folder.
Status prepare_folder(const std::filesystem::path& folder, Language language);

// Creates a new, empty temporary folder for `name` in the folder ("name.ext.part", else
// "name (1).ext.part" and so on), never reusing anything that exists; returns its name. The
// download is written as `name` inside it.
Result<std::string> reserve_temporary(const std::filesystem::path& folder, std::string_view name, Language language);

// Where the writer puts the file while it runs.
std::filesystem::path temporary_folder(const std::filesystem::path& folder, std::string_view temporary);

// Moves the finished file out of the temporary folder to `name`, or to the first numbered name
// that is free, without ever replacing a file, and removes the temporary folder; returns the
// name the file got. On failure the temporary folder stays, for discard.
Result<std::string> publish(const std::filesystem::path& folder, std::string_view temporary, std::string_view name,
                            Language language);

// Removes a temporary folder with everything in it; one already gone is no failure.
void discard(const std::filesystem::path& folder, std::string_view temporary);

}  // namespace oru::downloads
