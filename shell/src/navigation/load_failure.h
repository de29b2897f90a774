#pragma once
// Which failed loads of the main web view give way to the offline page, and which address
// that page leads back to once the site answers again.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "navigation/decision.h"
#include "url/url.h"

namespace oru::navigation {

// The local page that ShowOfflinePage shows, relative to the local origin.
constexpr std::string_view kOfflinePage = "offline";
// Its address, which the engine's error document replaces itself with.
std::string offline_page_address();

// Longest address the offline page leads back to: no server takes a longer request line by
// default, and the page must never be handed an unbounded text.
constexpr std::size_t kMaxReturnAddressLength = 8192;

// The site could not be reached: refused, reset or closed connections, names that do not
// resolve, no route, time-outs, a changed network. Never an HTTP status.
bool is_unreachable_site_error(const LoadError& error);

// A failed top-level load of a Site address that never reached the site shows the offline
// page, which leads back to that address (to the site address instead when it is longer than
// kMaxReturnAddressLength). Anything else lets the engine's answer show (Allow): the site's own
// answer to an HTTP error, or nothing for loads that the navigation policy cancelled.
Action failed_load(const std::optional<url::Url>& address, bool main_frame, const LoadError& error, const url::Url& site);

}  // namespace oru::navigation
