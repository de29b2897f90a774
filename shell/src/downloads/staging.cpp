#include "downloads/staging.h"

#include <thread>

#include "downloads/file_name.h"
#include "downloads/file_ops.h"

namespace oru::downloads {

namespace {
std::filesystem::path in_folder(const std::filesystem::path& folder, std::string_view utf8_name) {
  return folder / std::filesystem::path(std::u8string(utf8_name.begin(), utf8_name.end()));
}
}  // namespace

Status prepare_folder(const std::filesystem::path& folder, Language language) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return success();
  std::filesystem::create_directories(folder, ec);
  if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return error(file_error_text(folder, ec, language));
  return success();
}

Result<std::string> reserve_temporary(const std::filesystem::path& folder, std::string_view name, Language language) {
  for (unsigned number = 0; number <= kMaxNumberedNames; ++number) {
    std::string candidate = temporary_file_name(name, number);
    const std::filesystem::path path = in_folder(folder, candidate);
    std::error_code ec, ignored;
    if (std::filesystem::create_directory(path, ec)) return candidate;
    // Taken by anything at all (a file, a folder, a link): try the next name.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) continue;
    return error(file_error_text(folder, ec ? ec : std::make_error_code(std::errc::io_error), language));
  }
  return error(names_taken_text(language));
}

std::filesystem::path temporary_folder(const std::filesystem::path& folder, std::string_view temporary) {
  return in_folder(folder, temporary);
}

Result<std::string> publish(const std::filesystem::path& folder, std::string_view temporary, std::string_view name,
                            Language language) {
  const std::filesystem::path from = in_folder(in_folder(folder, temporary), name);
  for (unsigned number = 0; number <= kMaxNumberedNames; ++number) {
    std::string candidate = numbered_file_name(name, number);
    const std::error_code ec = rename_without_replacing(from, in_folder(folder, candidate));
    if (!ec) {
      discard(folder, temporary);
      return candidate;
    }
    if (ec != std::errc::file_exists) return error(file_error_text(folder, ec, language));
  }
  return error(names_taken_text(language));
}

Result<HeldFile> hold_temporary(const std::filesystem::path& folder, std::string_view temporary, Language language) {
  HeldFile held;
  if (const std::error_code ec = HeldFile::create(in_folder(in_folder(folder, temporary), kOwnMark), held))
    return error(file_error_text(folder, ec, language));
  return held;
}

std::vector<std::string> remove_abandoned_temporaries(const std::filesystem::path& folder) {
  std::vector<std::string> removed;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path name = it->path().filename();
    if (!name.u8string().ends_with(u8".part")) continue;
    if (remove_folder_of_released_mark(folder, name, kOwnMark)) removed.push_back(path_text(name));
  }
  return removed;
}

void discard(const std::filesystem::path& folder, std::string_view temporary) {
  // A temporary folder replaced by a link is removed as the link, never followed.
  // The engine deletes its own file in the folder on its own thread while a cancelled download
  // ends: remove_all stops at an entry that went meanwhile, or at a folder that is not empty yet,
  // and leaves the folder, so it tries again.
  constexpr int kTries = 50;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::error_code ec;
    std::filesystem::remove_all(in_folder(folder, temporary), ec);
    if (ec != std::errc::no_such_file_or_directory && ec != std::errc::directory_not_empty) return;
    std::this_thread::yield();
  }
}

}  // namespace oru::downloads
