#pragma once
// The local content origin: the program's own scheme with this one host. On this engine it is
// the only form in which local content is served; other engines' http(s) form does not exist.
#include <string_view>

namespace oru::navigation {

inline constexpr std::string_view kLocalScheme = "app";
inline constexpr std::string_view kLocalHost = "localhost";
// Its serialisation, and the address of its root (the start page).
inline constexpr std::string_view kLocalOrigin = "app://localhost";
inline constexpr std::string_view kLocalOriginRoot = "app://localhost/";

static_assert(kLocalOrigin.substr(0, kLocalScheme.size()) == kLocalScheme &&
              kLocalOrigin.substr(kLocalScheme.size(), 3) == "://" &&
              kLocalOrigin.substr(kLocalScheme.size() + 3) == kLocalHost);
static_assert(kLocalOriginRoot.substr(0, kLocalOrigin.size()) == kLocalOrigin &&
              kLocalOriginRoot.substr(kLocalOrigin.size()) == "/");

}  // namespace oru::navigation
