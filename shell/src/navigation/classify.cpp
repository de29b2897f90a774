#include "navigation/classify.h"

#include "url/origin.h"

namespace oru::navigation {
namespace {

// The host of the local content origin where it is served over http or https.
constexpr std::string_view kLocalHttpHost = "app.localhost";
// The site's own interface, which is handed to the system like any other web address.
constexpr std::string_view kSiteApiPrefix = "/api/";

bool is_local(const url::Url& address) {
  if (address.scheme == "app") return true;
  return (address.scheme == "http" || address.scheme == "https") && address.host &&
         url::serialize_host(*address.host) == kLocalHttpHost;
}

}  // namespace

LinkClass classify_link(const url::Url& address, const url::Url& site) {
  if (is_local(address)) return LinkClass::Local;
  if (url::origin(address) == url::origin(site) && !url::path_text(address).starts_with(kSiteApiPrefix)) {
    return LinkClass::Site;
  }
  const std::string_view scheme = address.scheme;
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel") return LinkClass::External;
  return LinkClass::Blocked;
}

std::string_view to_string(LinkClass link_class) {
  switch (link_class) {
    case LinkClass::Local: return "Local";
    case LinkClass::Site: return "Site";
    case LinkClass::External: return "External";
    case LinkClass::Blocked: return "Blocked";
  }
  return "Blocked";
}

}  // namespace oru::navigation
