#include "text/language.h"

namespace oru::text {

Language language_of(std::string_view preference) {
  // The first entry of a list, before its weight (";q=") or the locale name's codeset and modifier.
  const std::string_view entry = preference.substr(0, preference.find_first_of(",:;.@"));
  const std::size_t begin = entry.find_first_not_of(' ');
  const std::string_view tag = begin == std::string_view::npos ? std::string_view() : entry.substr(begin);
  const std::string_view primary = tag.substr(0, tag.find_first_of("-_ "));
  const bool russian = primary.size() == 2 && (primary[0] == 'r' || primary[0] == 'R') && (primary[1] == 'u' || primary[1] == 'U');
  return russian ? Language::Russian : Language::English;
}

}  // namespace oru::text
