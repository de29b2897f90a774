#pragma once
// The state file on disk: read without ever waiting on what stands at its path, and replaced so
// that a crash or a power loss leaves either the old or the new content.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "result/result.h"

namespace oru::files {

// The content of `file` if it is a regular file (or a link to one) of at most `max_bytes`, read
// in 8 KiB steps. Anything else (missing, a folder, a FIFO, a device, a socket, too large) is an
// error, found without reading from it or waiting for a writer.
Result<std::string> read_state_file(const std::filesystem::path& file, std::size_t max_bytes);

// A new file beside its target with the whole content on the disk, not yet in the target's place.
struct StagedFile {
  std::filesystem::path temporary;
  std::filesystem::path target;
};

// Writes `bytes` to a new file named after the target (is_temporary_name) and flushes it to the
// disk. On failure nothing is left behind.
Result<StagedFile> stage_file(const std::filesystem::path& target, std::string_view bytes);
// Renames the staged file over its target and makes the rename durable where the system allows.
// On failure the target is untouched and the staged file is removed.
Status commit_staged_file(const StagedFile& staged);
// Both steps: the target is replaced as a whole or not at all.
Status replace_file(const std::filesystem::path& target, std::string_view bytes);

// Whether `name` is one that stage_file gives to a temporary file for `file_name`: the name,
// a dot, and six ASCII letters or digits.
bool is_temporary_name(std::string_view name, std::string_view file_name);
// Removes from `folder` the regular files with a temporary name for `file_name`: what a run that
// ended between staging and committing left behind. Nothing else in the folder is touched.
void remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view file_name);

// The content of `file` as a start reads it: what a run killed while saving left beside it is
// removed first (remove_leftover_temporaries), then the file is read as read_state_file reads it.
Result<std::string> read_state_file_at_start(const std::filesystem::path& file, std::size_t max_bytes);

// A path as UTF-8 text, for messages.
std::string path_text(const std::filesystem::path& path);

}  // namespace oru::files
