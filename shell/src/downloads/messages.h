#pragma once
// What the download strip says, in the program's language (text::language_of).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "text/language.h"

namespace oru::downloads {

using text::Language;

// Why a download did not end in a saved file.
enum class Failure {
  FileFailed,
  AccessDenied,
  NoSpace,
  NameTooLong,
  TooLarge,
  Blocked,
  NetworkFailed,
  NetworkTimeout,
  Disconnected,
  ServerFailed,
  ServerRefused,
  NotOnServer,
  Cancelled,
};

std::string failure_text(Failure failure, Language language);

// A file operation in the download folder that the system refused, in the player's words.
std::string file_error_text(const std::filesystem::path& folder, std::error_code error, Language language);
std::string no_download_folder_text(Language language);
std::string names_taken_text(Language language);

// One line of the strip.
std::string progress_text(std::string_view name, std::uint64_t received, std::optional<std::uint64_t> total,
                          Language language);
std::string saved_text(std::string_view name, Language language);
std::string failed_text(std::string_view name, std::string_view reason, Language language);
std::string skipped_text(std::uint64_t count, Language language);
std::string open_folder_label(Language language);
std::string strip_name(Language language);  // the strip's name for screen readers
std::string cancel_label(Language language);  // a running download's
std::string retry_label(Language language);   // a failed one's
std::string remove_label(Language language);  // a finished line's ×

// A path as UTF-8 text, as the strip shows it and the system opener takes it.
std::string path_text(const std::filesystem::path& path);

// "512 Б", "1,5 МБ" / "512 B", "1.5 MB".
std::string size_text(std::uint64_t bytes, Language language);

}  // namespace oru::downloads
