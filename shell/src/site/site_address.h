#pragma once
// The site address: the one website the program shows, fixed at build time (ORU_SITE_URL, whose
// text site/site_url_text.h holds as kSiteUrlText).
#include <string_view>

#include "result/result.h"
#include "url/url.h"

namespace oru::site {

// Parses `text` as an absolute URL (no base); the error is the URL Standard's name of the
// validation error. The start-up parses the build's value once and hands the URL on.
Result<url::Url> parse_site_address(std::string_view text);

}  // namespace oru::site
