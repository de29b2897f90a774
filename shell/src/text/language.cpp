#include "text/language.h"

namespace oru::text {

Language language_of(std::string_view preference) {
  // The first entry of a list, before its weight (";q=") or the locale name's codeset and modifier.
  const std::string_view entry = preference.substr(0, preference.find_first_of(",:;.@"));
  const std::size_t begin = entry.find_first_not_of(' ');
  const std::string_view tag = begin == std::string_view::npos ? std::string_view() : entry.substr(begin);
  // As the splash page decides from the same tag: whatever begins with "ru".
  const bool russian = tag.size() >= 2 && (tag[0] == 'r' || tag[0] == 'R') && (tag[1] == 'u' || tag[1] == 'U');
  return russian ? Language::Russian : Language::English;
}

}  // namespace oru::text
