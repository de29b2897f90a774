#pragma once
// Whether the site's server accepts a TCP connection. Nothing is sent over it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "url/url.h"

namespace oru::commands {

inline constexpr std::chrono::milliseconds kConnectTimeout{3000};

// One address to try, as the resolver gives it (IPv4 or IPv6, with the port).
struct Endpoint {
  std::vector<unsigned char> sockaddr_bytes;
};

struct HostPort {
  std::string host;  // a domain, or an IP literal without brackets
  bool is_ip_literal = false;
  std::uint16_t port = 0;
};

// The host and port to check: the address's own port, else its scheme's default.
// Nothing when the address has no host or its scheme has no default port.
std::optional<HostPort> check_target(const url::Url& site);

// Resolves a host name to its addresses in the resolver's order; nothing on failure.
using Resolver = std::function<std::optional<std::vector<Endpoint>>(const HostPort&)>;
std::optional<std::vector<Endpoint>> system_resolve(const HostPort& target);

// Whether one endpoint accepts a TCP connection within `timeout`; closed at once.
bool connects_within(const Endpoint& endpoint, std::chrono::milliseconds timeout);

// True at the first endpoint that accepts a connection within `timeout`.
bool any_endpoint_accepts(const std::vector<Endpoint>& endpoints, std::chrono::milliseconds timeout);

// The whole check; never fails: every error is a false.
bool site_reachable(const url::Url& site, const Resolver& resolve = system_resolve,
                    std::chrono::milliseconds timeout = kConnectTimeout);

}  // namespace oru::commands
