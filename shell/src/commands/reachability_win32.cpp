/*
 * Tries TCP connections with non-blocking Winsock sockets and resolves names through getaddrinfo.
 * Both entry points start Winsock on their first call, since its functions fail until WSAStartup
 * has run.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "commands/reachability.h"
#include "commands/resolve.h"

namespace oru::commands {

namespace {
struct WinsockSession {
  WinsockSession() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
};

}  // namespace

bool connects_within(const Endpoint& endpoint, std::chrono::milliseconds timeout) {
  // A function-local static is constructed once, even when several threads make the first call
  // together.
  static WinsockSession session;
  const auto* addr = reinterpret_cast<const sockaddr*>(endpoint.sockaddr_bytes.data());
  SOCKET s = ::socket(addr->sa_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  u_long nonblocking = 1;
  // In blocking mode connect would wait for the system's own limit and `timeout` would have no
  // effect.
  ioctlsocket(s, FIONBIO, &nonblocking);
  bool ok = false;
  if (::connect(s, addr, static_cast<int>(endpoint.sockaddr_bytes.size())) == 0) {
    ok = true;
  } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
    WSAPOLLFD p{s, POLLWRNORM, 0};
    if (WSAPoll(&p, 1, static_cast<INT>(timeout.count())) == 1) {
      int err = 0;
      int len = sizeof err;
      ok = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) == 0 && err == 0;
    }
  }
  closesocket(s);
  return ok;
}

std::optional<std::vector<Endpoint>> system_resolve(const HostPort& target) {
  // Separate from the static in connects_within, as either function may run first; Winsock counts
  // repeated startups.
  static WinsockSession session;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  return resolve_stream_endpoints(target, hints, AI_NUMERICHOST, getaddrinfo, freeaddrinfo);
}


}  // namespace oru::commands
