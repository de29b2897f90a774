/*
 * Builds the strip's texts in Russian or English. Each wording is a pair of literals from which
 * the language picks one; where names, sizes or reasons belong in it, fill() puts them into the
 * chosen pattern. Failure texts and sizes are made on their own first and then passed into the
 * longer lines as arguments. Nothing is kept between calls.
 */
#include "downloads/messages.h"

#include <array>
#include <cstdio>

namespace oru::downloads {

namespace {

struct Text {
  std::string_view russian, english;
  // The view points into a string literal, so it outlives the temporary Text it is often taken
  // from.
  std::string_view in(Language language) const { return language == Language::Russian ? russian : english; }
};

// Replaces each "{}" of the pattern, in order, with the next argument.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  // One pass over the pattern only, so braces inside an argument are never filled: "folder {}: {}"
  // with "a{}" and "x" gives "folder a{}: x".
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // At the last character substr gives a single one, which cannot match. Once the arguments run
    // out, a further "{}" stays as plain text.
    if (pattern.substr(i, 2) == "{}" && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

std::string path_text(const std::filesystem::path& path) {
  // u8string gives UTF-8 whatever the system's own path encoding; its char8_t units are copied
  // byte for byte into a plain string.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string failure_text(Failure failure, Language language) {
  // The order is that of the enumerators of Failure, whose value is the index below: NoSpace is 2
  // and takes the third pair. A new failure needs its pair at the same position and a larger array
  // size, or later ones get the wrong text.
  static constexpr std::array<Text, 13> kTexts = {{
      {"ошибка записи файла", "the file could not be written"},
      {"нет прав на запись в папку загрузок", "no permission to write to the download folder"},
      {"на диске нет места", "the disk is full"},
      {"слишком длинное имя файла", "the file name is too long"},
      {"файл слишком большой для этого диска", "the file is too large for this disk"},
      {"система не дала сохранить файл", "the system blocked the file"},
      {"ошибка сети", "a network error"},
      {"сервер перестал отвечать", "the server stopped answering"},
      {"связь с сервером прервалась", "the connection to the server was cut off"},
      {"ошибка сервера", "the server failed"},
      {"сервер отказал в доступе", "the server refused access"},
      {"файла нет на сервере", "the file is not on the server"},
      {"загрузка отменена", "the download was cancelled"},
  }};
  return std::string(kTexts[static_cast<std::size_t>(failure)].in(language));
}

std::string file_error_text(const std::filesystem::path& folder, std::error_code error, Language language) {
  std::string problem;
  // Comparing with std::errc goes by the condition, so a system-category code that maps to it
  // matches as well as a generic one. Codes without a wording here fall through to the error's own
  // message, which does not follow `language`.
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    problem = Text{"нет прав на запись", "no permission to write"}.in(language);
  else if (error == std::errc::read_only_file_system)
    problem = Text{"диск только для чтения", "the disk is read-only"}.in(language);
  else if (error == std::errc::no_space_on_device)
    problem = failure_text(Failure::NoSpace, language);
  else if (error == std::errc::not_a_directory || error == std::errc::file_exists)
    problem = Text{"это не папка", "it is not a folder"}.in(language);
  else if (error == std::errc::filename_too_long)
    problem = failure_text(Failure::NameTooLong, language);
  else
    problem = error.message();
  // The path's temporary string lives until fill() returns, and fill() copies it, so the views in
  // the list stay valid long enough.
  return fill(Text{"папка «{}»: {}", "folder {}: {}"}.in(language), {path_text(folder), problem});
}

std::string no_download_folder_text(Language language) {
  return std::string(Text{"система не называет папку загрузок", "the system names no download folder"}.in(language));
}

std::string names_taken_text(Language language) {
  return std::string(Text{"все имена для этого файла заняты", "every name for this file is taken"}.in(language));
}

std::string size_text(std::uint64_t bytes, Language language) {
  static constexpr std::array<Text, 4> kUnits = {{{"Б", "B"}, {"КБ", "KB"}, {"МБ", "MB"}, {"ГБ", "GB"}}};
  // Sizes below 1024 are exact and get no decimal: 512 gives "512 B".
  if (bytes < 1024) return std::to_string(bytes) + " " + std::string(kUnits[0].in(language));
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // Each step divides by 1024: 1572864 becomes 1536, then 1.5, which gives "1.5 MB". The second
  // condition stops at the last unit, so 2048 GB stays "2048.0 GB".
  while (value >= 1024 && unit + 1 < kUnits.size()) {
    value /= 1024;
    ++unit;
  }
  char number[32];
  std::snprintf(number, sizeof number, "%.1f", value);
  std::string text = number;
  // Russian writes a decimal comma; the number holds no other dot.
  if (language == Language::Russian)
    for (char& c : text)
      if (c == '.') c = ',';
  return text + " " + std::string(kUnits[unit].in(language));
}

std::string progress_text(std::string_view name, std::uint64_t received, std::optional<std::uint64_t> total,
                          Language language) {
  const std::string got = size_text(received, language);
  // A total of zero is treated as unknown, which also keeps the division below from dividing by
  // zero.
  if (!total || *total == 0) return fill(Text{"Загрузка «{}»: {}", "Downloading {}: {}"}.in(language), {name, got});
  // The division rounds down, so 999 of 1000 shows 99 and 100 appears only when everything has
  // arrived. More bytes than announced still show 100.
  const std::string percent = std::to_string(received >= *total ? 100 : received * 100 / *total);
  return fill(Text{"Загрузка «{}»: {} % ({} из {})", "Downloading {}: {}% ({} of {})"}.in(language),
              {name, percent, got, size_text(*total, language)});
}

std::string saved_text(std::string_view name, Language language) {
  return fill(Text{"Сохранено: «{}»", "Saved: {}"}.in(language), {name});
}

// The reason goes in as it is given, so it must already be in the same language.
std::string failed_text(std::string_view name, std::string_view reason, Language language) {
  return fill(Text{"Файл «{}» не сохранён: {}", "{} was not saved: {}"}.in(language), {name, reason});
}

// The number stands after a colon, so neither language needs a plural form to agree with it.
std::string skipped_text(std::uint64_t count, Language language) {
  return fill(Text{"Слишком много загрузок сразу; пропущено: {}", "Too many downloads at once; skipped: {}"}.in(language),
              {std::to_string(count)});
}

std::string open_folder_label(Language language) {
  return std::string(Text{"Открыть папку", "Open folder"}.in(language));
}

std::string strip_name(Language language) { return std::string(Text{"Загрузки", "Downloads"}.in(language)); }

std::string cancel_label(Language language) { return std::string(Text{"Отменить", "Cancel"}.in(language)); }

std::string retry_label(Language language) { return std::string(Text{"Повторить", "Retry"}.in(language)); }

std::string remove_label(Language language) { return std::string(Text{"Убрать из списка", "Remove from the list"}.in(language)); }

}  // namespace oru::downloads
