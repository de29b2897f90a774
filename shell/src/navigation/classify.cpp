#include "navigation/classify.h"

#include "navigation/local_origin.h"
#include "url/origin.h"

namespace oru::navigation {
namespace {

// The host under which other engines serve local content over http(s). This engine has no such
// form, and *.localhost resolves to this machine: such an address is nobody's to show.
constexpr std::string_view kLocalHttpHost = "app.localhost";
// The site's own interface, which is handed to the system like any other web address.
constexpr std::string_view kSiteApiPrefix = "/api/";

bool is_local_http_form(const url::Url& address) {
  return (address.scheme == "http" || address.scheme == "https") && address.host &&
         url::serialize_host(*address.host) == kLocalHttpHost;
}

}  // namespace

bool is_local_address(const url::Url& address) {
  return address.scheme == kLocalScheme && address.host && !address.port &&
         url::serialize_host(*address.host) == kLocalHost;
}

LinkClass classify_link(const url::Url& address, const url::Url& site) {
  if (is_local_address(address)) return LinkClass::Local;
  if (is_local_http_form(address)) return LinkClass::Blocked;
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
