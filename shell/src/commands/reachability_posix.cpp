/*
 * Tries TCP connections with non-blocking POSIX sockets and resolves names through getaddrinfo. An
 * attempt that can't finish at once is waited for with poll, and its outcome is then read from the
 * socket.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands/reachability.h"
#include "commands/resolve.h"

namespace oru::commands {

bool connects_within(const Endpoint& endpoint, std::chrono::milliseconds timeout) {
  const auto* addr = reinterpret_cast<const sockaddr*>(endpoint.sockaddr_bytes.data());
  const int fd = ::socket(addr->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = false;
  if (::connect(fd, addr, static_cast<socklen_t>(endpoint.sockaddr_bytes.size())) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
      rc = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    if (rc == 1) {
      // A writable socket only means that the attempt has ended, and a refused one ends too;
      // SO_ERROR is 0 only when the connection was made.
      int err = 0;
      socklen_t len = sizeof err;
      ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
  }
  ::close(fd);
  return ok;
}

std::optional<std::vector<Endpoint>> system_resolve(const HostPort& target) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  return resolve_stream_endpoints(target, hints, AI_NUMERICHOST, ::getaddrinfo, ::freeaddrinfo);
}


}  // namespace oru::commands
