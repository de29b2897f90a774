#pragma once
// The language of the program's own texts: Russian or English, whichever the session prefers.
#include <string_view>

namespace oru::text {

enum class Language { Russian, English };

// The first entry of `preference` decides: Russian when it begins with "ru" (in any case), as
// the splash page decides, English otherwise, "C", "POSIX" and an empty preference included. `preference` may be a
// BCP 47 tag ("ru-RU"), a POSIX locale name ("ru_RU.UTF-8", "ru_RU@latin"), a LANGUAGE list
// ("ru:en") or an Accept-Language list ("ru-RU,ru;q=0.9,en;q=0.8", RFC 9110), as the web view
// reports its preferred languages.
Language language_of(std::string_view preference);

}  // namespace oru::text
