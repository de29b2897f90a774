#pragma once
// The site address: the one website the program shows, fixed at build time.
#include <mutex>
#include <optional>
#include <string_view>

#include "url/url.h"

namespace oru::site {

// The site address parsed from ORU_SITE_URL. The first call parses; concurrent
// first callers wait for it; later calls return the same value. It is never
// freed. A bad build-time value stops the program (see site_address_from_text).
const url::Url& site_address();

// Parses `text` as an absolute URL (no base). On failure stops the program:
// "ORU_SITE_URL — некорректный адрес: <validation error>", status 101.
url::Url site_address_from_text(std::string_view text);

// A URL built once, on first use.
struct OnceUrl {
  std::once_flag built;
  std::optional<url::Url> value;
};

// Returns the slot's value, calling `build` (a function returning url::Url)
// first if no call has built it yet; concurrent first callers build once.
template <typename Build>
const url::Url& get_or_build(OnceUrl& slot, Build&& build) {
  std::call_once(slot.built, [&] { slot.value.emplace(build()); });
  return *slot.value;
}

}  // namespace oru::site
