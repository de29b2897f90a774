/*
 * Replaces a file through a temporary one beside it and clears away temporaries of earlier runs.
 * replace_file stages the bytes, then commits them; the read at start sweeps the folder first,
 * picking files by is_temporary_name. The sweep cannot tell a leftover from a file just staged, so
 * it must not run during a save of the same file.
 */
#include "files/state_file.h"

#include <algorithm>
#include <system_error>

namespace oru::files {
namespace {

constexpr std::size_t kTemporarySuffixLength = 6;

bool is_ascii_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

Status replace_file(const std::filesystem::path& target, std::string_view bytes) {
  const Result<StagedFile> staged = stage_file(target, bytes);
  if (!staged) return Error{staged.error()};
  return commit_staged_file(*staged);
}

// For "state.json" (10 characters) only names of 17 pass, such as "state.json.aB3xY9"; testing the
// length first keeps the dot's index in range.
bool is_temporary_name(std::string_view name, std::string_view file_name) {
  if (name.size() != file_name.size() + 1 + kTemporarySuffixLength || !name.starts_with(file_name) ||
      name[file_name.size()] != '.') {
    return false;
  }
  return std::ranges::all_of(name.substr(file_name.size() + 1), is_ascii_letter_or_digit);
}

Result<std::string> read_state_file_at_start(const std::filesystem::path& file, std::size_t max_bytes) {
  remove_leftover_temporaries(file.parent_path(), path_text(file.filename()));
  return read_state_file(file, max_bytes);
}

void remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view file_name) {
  // No folder yet, or one that cannot be read: nothing of ours to remove.
  std::error_code listing;
  for (std::filesystem::directory_iterator entry(folder, listing), end; !listing && entry != end;
       entry.increment(listing)) {
    std::error_code ignored;
    // Not a link, a folder or anything else that merely carries such a name.
    if (entry->is_symlink(ignored) || !entry->is_regular_file(ignored)) continue;
    const std::u8string name = entry->path().filename().u8string();
    if (is_temporary_name(std::string(name.begin(), name.end()), file_name)) {
      // A failed removal is ignored, and the file waits for the next sweep.
      std::filesystem::remove(entry->path(), ignored);
    }
  }
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace oru::files
