/*
 * Parses site address text, turning a parser failure into an Error that carries its name.
 */
#include "site/site_address.h"

namespace oru::site {

Result<url::Url> parse_site_address(std::string_view text) {
  url::ParseResult parsed = url::parse(text);
  if (!parsed) return error(std::string(url::error_name(parsed.error())));
  return std::move(parsed).value();
}

}  // namespace oru::site
