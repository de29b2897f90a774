#pragma once
// The stopped page, a local page shown after the renderer ended twice within a short time: its
// address, which names the page that stopped.
#include <optional>
#include <string>
#include <string_view>

namespace oru::navigation {

// The stopped page's path under the local origin's root, and its address for the page that
// was shown: a web page's serialised address travels in the query parameter "page"; a local page
// (or an address that does not parse) is not named, and "load again" then loads the start page.
inline constexpr std::string_view kStoppedPagePath = "stopped.html";
std::string stopped_page_address(std::string_view shown_address);
bool is_stopped_page(std::string_view address);
// The page that the stopped page at `address` (serialised) names, in the form that
// stopped_page_address gives it; none for any other address.
std::optional<std::string> stopped_page_named_page(std::string_view address);

}  // namespace oru::navigation
