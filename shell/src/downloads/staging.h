#pragma once
// A download is written inside a temporary folder of its own in the download folder and moved
// out under its name at the end, so that no partial file ever carries the final name, no
// existing file is replaced, and whatever the writer keeps beside its file goes with the folder.
// Errors are in the player's words, for the download strip.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/file_ops.h"
#include "downloads/messages.h"
#include "result/result.h"

namespace oru::downloads {

// Creates the folder (and its parents) when missing; an error when it cannot be made or is no folder.
Status prepare_folder(const std::filesystem::path& folder, Language language);

// Creates a new, empty temporary folder for `name` in the folder ("name.ext.part", else
// "name (1).ext.part" and so on), never reusing anything that exists; returns its name. The
// download is written as `name` inside it.
Result<std::string> reserve_temporary(const std::filesystem::path& folder, std::string_view name, Language language);

// The mark inside a temporary folder that says the program made it. Downloaded names are never
// hidden, so no download can be called that.
inline constexpr std::string_view kOwnMark = ".ludora-download";

// Marks a reserved temporary folder as the program's and holds the mark while the returned
// file lives: a later start removes only marked folders that nobody holds (their run ended
// before the download did). Release it before the folder is discarded.
Result<HeldFile> hold_temporary(const std::filesystem::path& folder, std::string_view temporary, Language language);

// Removes, from the download folder, the temporary folders that runs of the program left when
// they ended while a download ran (killed, the machine gone down): a real folder (no link)
// named "….part" whose mark nobody holds and that holds only files (no link, no folder).
// Anything else is left as it is; returns the names of the folders removed.
std::vector<std::string> remove_abandoned_temporaries(const std::filesystem::path& folder);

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
