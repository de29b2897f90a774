#pragma once
// The system resolver's answer as endpoints, written once for both systems: their getaddrinfo
// calls and addrinfo lists are alike, and each system's file passes its own.
#include <optional>
#include <string>
#include <vector>

#include "commands/reachability.h"

namespace oru::commands {

// Resolves `target` for stream sockets of any family (numerically only for an IP literal) with
// `lookup` (getaddrinfo), copies each answer's socket address, and frees the list with `release`.
template <typename AddressInfo, typename Lookup, typename Release>
std::optional<std::vector<Endpoint>> resolve_stream_endpoints(const HostPort& target, AddressInfo hints,
                                                              int numeric_host_flag, Lookup lookup,
                                                              Release release) {
  hints.ai_flags = target.is_ip_literal ? numeric_host_flag : 0;
  AddressInfo* list = nullptr;
  const std::string port = std::to_string(target.port);
  if (lookup(target.host.c_str(), port.c_str(), &hints, &list) != 0) return std::nullopt;
  std::vector<Endpoint> out;
  for (const AddressInfo* a = list; a; a = a->ai_next) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
    out.push_back(Endpoint{std::vector<unsigned char>(bytes, bytes + a->ai_addrlen)});
  }
  release(list);
  return out;
}

}  // namespace oru::commands
