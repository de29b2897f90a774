/*
 * Turns an offered name into one usable on disk and derives numbered and temporary names from it.
 * safe_file_name repairs the encoding, takes the last path part, filters characters, trims, avoids
 * device names and finally limits the length; the later steps rely on the earlier ones. Numbering
 * and shortening both go through split_extension, so they agree on where the extension begins.
 */
#include "downloads/file_name.h"

#include <algorithm>
#include <array>

#include "text/invisible_marks.h"
#include "text/utf8.h"

namespace oru::downloads {

namespace {

// Both slashes count on every platform.
bool is_separator(char c) { return c == '/' || c == '\\'; }

// The last non-empty part between separators.
std::string_view last_path_part(std::string_view path) {
  while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
  // The reverse distance counts the characters up to and including the last separator: 2 for
  // "a/b.txt", leaving "b.txt", and 0 when there is none.
  const auto cut = std::find_if(path.rbegin(), path.rend(), is_separator);
  return path.substr(static_cast<std::size_t>(path.rend() - cut));
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters Windows does not allow in names; kept out everywhere, since files travel.
bool is_reserved(char32_t c) {
  return c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

// Leading dots would hide the file on Unix, and Windows drops trailing dots and spaces.
bool is_trimmed(char c) { return c == ' ' || c == '.'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_trimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_trimmed(s.back())) s.remove_suffix(1);
  return s;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `upper` must already be in upper case; only `s` is folded.
bool equals_upper(std::string_view s, std::string_view upper) {
  return s.size() == upper.size() && std::equal(s.begin(), s.end(), upper.begin(),
                                                [](char a, char b) { return ascii_upper(a) == b; });
}

// Windows opens a device for these whatever follows the first dot, and ignores spaces before it.
bool is_device_name(std::string_view name) {
  // "nul.tar.gz" is judged by "nul"; a name without a dot is judged whole.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 7> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
                                                               "CLOCK$"};
  for (std::string_view device : kDevices)
    if (equals_upper(base, device)) return true;
  if (base.size() < 4 || !(equals_upper(base.substr(0, 3), "COM") || equals_upper(base.substr(0, 3), "LPT")))
    return false;
  const std::string_view number = base.substr(3);
  // A digit, or a superscript one, two or three (UTF-8 C2 B9, C2 B2, C2 B3).
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
         number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

// The longest prefix of valid UTF-8 `s` of at most `bytes` bytes that ends between code points.
std::string_view cut_to_bytes(std::string_view s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  // s[end] is the first byte dropped. Cutting "aé" (61 C3 A9) to 2 bytes would split the é, so end
  // steps back to 1.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

}  // namespace

// The parts are views into `name`, which must outlive them. A sole leading dot starts no
// extension, and the size limit counts the dot. With ".tar" joined on, an extension can reach 24
// bytes.
NameParts split_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes) return {name, {}};
  // A compressed tar archive keeps both parts together: "game (1).tar.gz".
  if (constexpr std::string_view kTar = ".tar"; dot > kTar.size() && equals_upper(name.substr(dot - kTar.size(), kTar.size()), ".TAR"))
    dot -= kTar.size();
  return {name.substr(0, dot), name.substr(dot)};
}

std::string safe_file_name(std::string_view offered) {
  const std::string valid = text::utf8_sanitize(offered);
  const std::string_view part = last_path_part(valid);

  std::string cleaned;
  for (std::size_t pos = 0; pos < part.size();) {
    const std::size_t start = pos;
    const char32_t c = text::next_code_point(part, pos);
    // Invisible marks vanish without a trace, while the characters below leave an underscore:
    // "a:b" becomes "a_b".
    if (text::is_invisible_mark(c)) continue;
    if (is_control(c) || is_reserved(c)) {
      cleaned += '_';
      continue;
    }
    cleaned.append(part.substr(start, pos - start));
  }

  // Trimming follows the filter because a removed mark may have shielded a dot or space at either
  // end.
  std::string name(trim(cleaned));
  if (name.empty()) return std::string(kFallbackName);
  if (is_device_name(name)) name.insert(0, "_");
  if (name.size() > kMaxNameBytes) {
    const NameParts parts = split_extension(name);
    // The extension is far shorter than the limit, so the subtraction cannot wrap; ".txt" leaves
    // 196 bytes for the stem. The cut can expose a trailing space or dot, hence the second trim.
    const std::string_view stem = trim(cut_to_bytes(parts.stem, kMaxNameBytes - parts.extension.size()));
    name = std::string(stem.empty() ? kFallbackName : stem) + std::string(parts.extension);
  }
  return name;
}

std::string numbered_file_name(std::string_view name, unsigned number) {
  if (number == 0) return std::string(name);
  const NameParts parts = split_extension(name);
  return std::string(parts.stem) + " (" + std::to_string(number) + ")" + std::string(parts.extension);
}

// The suffix follows the whole numbered name: "a.zip" with 1 gives "a (1).zip.part".
std::string temporary_file_name(std::string_view name, unsigned number) {
  return numbered_file_name(name, number) + ".part";
}

}  // namespace oru::downloads
