#pragma once
// What a downloaded file is called on the disk: the server's or the link's name made safe,
// and the numbered names that keep it from replacing a file already there.
#include <cstddef>
#include <string>
#include <string_view>

namespace oru::downloads {

// The name used when nothing of the offered name survives.
inline constexpr std::string_view kFallbackName = "download";
// Room is left below the usual 255-byte limit for " (9999)" and the ".part" of the temporary name.
inline constexpr std::size_t kMaxNameBytes = 200;
// A longer "extension" is just part of the name.
inline constexpr std::size_t kMaxExtensionBytes = 20;

// A single file name from any offered bytes: invalid UTF-8 replaced, only the last path part,
// no control, formatting or reserved characters, not hidden, no device name (CON, NUL, COM1…, with
// any extension), no trailing dots or spaces, at most kMaxNameBytes bytes with the extension kept.
std::string safe_file_name(std::string_view offered);

struct NameParts {
  std::string_view stem;
  std::string_view extension;  // with its dot, "" when none; ".tar.gz" counts as one
};
NameParts split_extension(std::string_view name);

// `name` for 0, else "stem (n).ext": the n-th choice when the name is taken.
std::string numbered_file_name(std::string_view name, unsigned number);

// The name a download has while it runs: never the final name.
std::string temporary_file_name(std::string_view name, unsigned number);

// How many numbered names are tried before giving up.
inline constexpr unsigned kMaxNumberedNames = 9999;

}  // namespace oru::downloads
