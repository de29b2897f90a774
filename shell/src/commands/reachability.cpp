/*
 * Decides whether a site can be reached by turning its address into a host and port, resolving
 * these to endpoints and trying the endpoints in order. A step that yields nothing ends the check
 * with false, so no later step works on a missing value.
 */
#include "commands/reachability.h"

namespace oru::commands {

std::optional<HostPort> check_target(const url::Url& site) {
  if (!site.host || site.host->kind == url::HostKind::Empty) return std::nullopt;
  std::optional<std::uint16_t> port = site.port;
  if (!port) {
    const std::string& s = site.scheme;
    if (s == "http" || s == "ws") port = 80;
    else if (s == "https" || s == "wss") port = 443;
    else if (s == "ftp") port = 21;
    else return std::nullopt;
  }
  HostPort target;
  target.port = *port;
  target.host = url::serialize_host(*site.host);
  target.is_ip_literal = site.host->kind == url::HostKind::IPv4 || site.host->kind == url::HostKind::IPv6;
  // Drops the brackets around a serialized IPv6 host, since getaddrinfo reads the bare form:
  // "[::1]" becomes "::1".
  if (site.host->kind == url::HostKind::IPv6) target.host = target.host.substr(1, target.host.size() - 2);
  return target;
}

bool any_endpoint_accepts(const std::vector<Endpoint>& endpoints, std::chrono::milliseconds timeout) {
  // An endpoint without address bytes is passed over, because connects_within reads the address
  // family from them.
  for (const auto& e : endpoints)
    if (!e.sockaddr_bytes.empty() && connects_within(e, timeout)) return true;
  return false;
}

bool site_reachable(const url::Url& site, const Resolver& resolve, std::chrono::milliseconds timeout) {
  const auto target = check_target(site);
  if (!target) return false;
  const auto endpoints = resolve(*target);
  if (!endpoints) return false;
  return any_endpoint_accepts(*endpoints, timeout);
}

}  // namespace oru::commands
