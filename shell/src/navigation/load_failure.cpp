#include "navigation/load_failure.h"

#include <algorithm>
#include <iterator>

#include "navigation/classify.h"
#include "navigation/local_origin.h"

namespace oru::navigation {

namespace {

// Chromium's numbers (net/base/net_error_list.h) for a site that cannot be reached.
constexpr int kUnreachableSiteErrors[] = {
    -7,    // TIMED_OUT
    -21,   // NETWORK_CHANGED
    -100,  // CONNECTION_CLOSED
    -101,  // CONNECTION_RESET
    -102,  // CONNECTION_REFUSED
    -103,  // CONNECTION_ABORTED
    -104,  // CONNECTION_FAILED
    -105,  // NAME_NOT_RESOLVED
    -106,  // INTERNET_DISCONNECTED
    -109,  // ADDRESS_UNREACHABLE
    -118,  // CONNECTION_TIMED_OUT
    -137,  // NAME_RESOLUTION_FAILED
    -324,  // EMPTY_RESPONSE: the server closed the connection before it answered anything
};

}  // namespace

std::string offline_page_address() {
  const url::ParseResult root = url::parse(kLocalOriginRoot);
  return url::href(*url::parse(kOfflinePage, &*root));
}

bool is_unreachable_site_error(const LoadError& error) {
  return error.kind == LoadError::Kind::Network &&
         std::find(std::begin(kUnreachableSiteErrors), std::end(kUnreachableSiteErrors), error.code) !=
             std::end(kUnreachableSiteErrors);
}

Action failed_load(const std::optional<url::Url>& address, bool main_frame, const LoadError& error,
                   const url::Url& site) {
  if (!main_frame || !address || !is_unreachable_site_error(error) || classify_link(*address, site) != LinkClass::Site)
    return {ActionKind::Allow};
  if (url::href(*address).size() > kMaxReturnAddressLength) return {ActionKind::ShowOfflinePage, site};
  return {ActionKind::ShowOfflinePage, *address};
}

}  // namespace oru::navigation
