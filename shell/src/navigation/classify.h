#pragma once
// Sorting of addresses into link classes: local content, the site, other
// programs, or refused.
#include <string_view>

#include "url/url.h"

namespace oru::navigation {

enum class LinkClass { Local = 0, Site = 1, External = 2, Blocked = 3 };

// The class of `address` against the site address `site`. Pure: no state, no
// failure, callable from any thread.
LinkClass classify_link(const url::Url& address, const url::Url& site);

// Whether `address` is on the local content origin. This engine serves local content
// only under its own scheme, as app://localhost; no http(s) form of it exists here.
bool is_local_address(const url::Url& address);

// "Local", "Site", "External" or "Blocked".
std::string_view to_string(LinkClass link_class);

}  // namespace oru::navigation
