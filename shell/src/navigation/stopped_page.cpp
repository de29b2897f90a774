#include "navigation/stopped_page.h"

#include "navigation/local_origin.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace oru::navigation {

namespace {

std::string stopped_page_naming_nothing() {
  return std::string(kLocalOriginRoot) + std::string(kStoppedPagePath);
}

}  // namespace

std::string stopped_page_address(std::string_view shown_address) {
  const url::ParseResult shown = url::parse(shown_address);
  if (!shown || shown->scheme == kLocalScheme) return stopped_page_naming_nothing();
  return stopped_page_naming_nothing() + "?page=" + url::percent_encode(url::href(*shown), url::EncodeSet::Component);
}

std::optional<std::string> stopped_page_named_page(std::string_view address) {
  const std::string prefix = stopped_page_naming_nothing() + "?page=";
  if (!address.starts_with(prefix)) return std::nullopt;
  std::string named = url::percent_decode(address.substr(prefix.size()));
  // Only the program's own form: the page reads the parameter with the URL Standard's rules,
  // which must not find anything else in it than this function does.
  if (stopped_page_address(named) != address) return std::nullopt;
  return named;
}

bool is_stopped_page(std::string_view address) {
  if (!address.starts_with(kLocalOriginRoot)) return false;
  address.remove_prefix(kLocalOriginRoot.size());
  if (!address.starts_with(kStoppedPagePath)) return false;
  const std::string_view rest = address.substr(kStoppedPagePath.size());
  return rest.empty() || rest.front() == '?' || rest.front() == '#';
}

}  // namespace oru::navigation
