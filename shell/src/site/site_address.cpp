#include "site/site_address.h"

#include "fatal/fatal.h"
#include "site/site_url_text.h"

namespace oru::site {

url::Url site_address_from_text(std::string_view text) {
  url::ParseResult parsed = url::parse(text);
  if (!parsed) fatal_stop("ORU_SITE_URL — некорректный адрес", url::error_name(parsed.error));
  return std::move(*parsed.url);
}

const url::Url& site_address() {
  // Never destroyed, so that threads still running at exit can read it.
  static OnceUrl& slot = *new OnceUrl;
  return get_or_build(slot, [] { return site_address_from_text(kSiteUrlText); });
}

}  // namespace oru::site
