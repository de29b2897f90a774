#include "text/language.h"

#include <gtest/gtest.h>

#include <string_view>

namespace oru::text {
namespace {

struct LanguageCase {
  std::string_view preference;
  Language language;
};

TEST(Language, TheFirstEntryOfTheSessionsPreferenceDecides) {
  constexpr LanguageCase kCases[] = {
      // POSIX locale names, as LANG and LC_ALL give them.
      {"ru_RU.UTF-8", Language::Russian},
      {"ru_RU", Language::Russian},
      {"ru_UA.KOI8-U", Language::Russian},
      {"ru_RU@latin", Language::Russian},
      {"ru", Language::Russian},
      {"RU", Language::Russian},
      {"en_US.UTF-8", Language::English},
      {"en_US", Language::English},
      {"uk_UA.UTF-8", Language::English},
      {"C", Language::English},
      {"C.UTF-8", Language::English},
      {"POSIX", Language::English},
      {"", Language::English},
      // BCP 47 tags, as the web view names its language.
      {"ru-RU", Language::Russian},
      {"Ru-ru", Language::Russian},
      {"en-US", Language::English},
      {"en", Language::English},
      {"uk-UA", Language::English},
      {"uk", Language::English},
      {"de", Language::English},
      {"de-RU", Language::English},
      // Whatever begins with "ru" is Russian, as on the splash page (navigator.language); a bare
      // "r" is not.
      {"rue", Language::Russian},
      {"rue_SK", Language::Russian},
      {"r", Language::English},
      {"ur", Language::English},
      // LANGUAGE lists: the first choice counts.
      {"ru:en", Language::Russian},
      {"ru_RU:en_US", Language::Russian},
      {"en_US:ru_RU", Language::English},
      {"uk:ru", Language::English},
      // Accept-Language lists, with weights and spaces.
      {"ru-RU,ru;q=0.9,en;q=0.8", Language::Russian},
      {"ru;q=0.9", Language::Russian},
      {" ru-RU, en", Language::Russian},
      {"en-US,en;q=0.9,ru;q=0.8", Language::English},
  };
  for (const LanguageCase& c : kCases) EXPECT_EQ(language_of(c.preference), c.language) << '"' << c.preference << '"';
}

}  // namespace
}  // namespace oru::text
