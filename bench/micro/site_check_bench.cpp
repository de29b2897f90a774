// The site check against a listener on 127.0.0.1, against the floor of one plain blocking
// connect from the same process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "commands/reachability.h"

namespace {

// Accepts connections until it is destroyed. Each one is reset once the client has closed it,
// so that neither side keeps it in TIME_WAIT: a long run does not fill the system's table.
struct Listener {
  int fd = -1;
  sockaddr_in address{};
  std::thread acceptor;

  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from the value initialisation, so bind picks a free one; getsockname
    // then writes the real port back into address, where site() and the clients read it.
    socklen_t len = sizeof address;
    // The calls run in order and stop at the first failure. The object then has fd -1 and no
    // thread, which is what the benchmarks test and what makes the destructor return early.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), len) != 0 || ::listen(fd, 4096) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
      if (fd >= 0) ::close(fd);
      fd = -1;
      return;
    }
    acceptor = std::thread([this] {
      for (;;) {
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          return;  // the listening socket was shut down
        }
        char byte;
        // Blocks until the client closes or the connection fails, so clients are served one at a
        // time while others wait in the listen backlog.
        while (::read(c, &byte, 1) > 0) {
        }
        // Lingering switched on with a timeout of zero makes close() drop the connection with a
        // reset instead of the usual closing handshake.
        const linger reset{1, 0};
        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(c);
      }
    });
  }
  ~Listener() {
    if (fd < 0) return;
    ::shutdown(fd, SHUT_RDWR);
    // The shutdown wakes the blocked accept4 with an error, which ends the thread. It must be
    // joined before the close, or it could accept on a descriptor number already reused elsewhere.
    acceptor.join();
    ::close(fd);
  }
  // The acceptor thread holds this object's address, so a copy would leave two owners of one
  // descriptor.
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::string site() const { return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"; }
};

void check_site_injected(benchmark::State& state) {
  Listener listener;
  // SkipWithError does not leave the function; it only makes the loop below run no iterations.
  if (listener.fd < 0) state.SkipWithError("no listener");
  const oru::url::Url site = *oru::url::parse(listener.site());
  const auto* bytes = reinterpret_cast<const unsigned char*>(&listener.address);
  const std::vector<oru::commands::Endpoint> endpoints = {{{bytes, bytes + sizeof listener.address}}};
  // Ignores the host and port it is asked for and gives the same list each time. It holds
  // endpoints by reference, so that vector must outlive the loop.
  const oru::commands::Resolver resolve = [&endpoints](const oru::commands::HostPort&) { return endpoints; };
  for (auto _ : state) {
    if (!oru::commands::site_reachable(site, resolve)) state.SkipWithError("the check failed");
  }
}

void check_site_system_resolver(benchmark::State& state) {
  Listener listener;
  if (listener.fd < 0) state.SkipWithError("no listener");
  const oru::url::Url site = *oru::url::parse(listener.site());
  for (auto _ : state) {
    if (!oru::commands::site_reachable(site)) state.SkipWithError("the check failed");
  }
}

void blocking_connect(benchmark::State& state) {
  Listener listener;
  if (listener.fd < 0) state.SkipWithError("no listener");
  for (auto _ : state) {
    // A connected TCP socket cannot be connected again, so each iteration needs its own; the time
    // covers socket, connect and close.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&listener.address),
                                         sizeof listener.address) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) state.SkipWithError("the connect failed");
  }
}

}  // namespace

BENCHMARK(check_site_injected)->Name("check_site against a local listener/ours");
BENCHMARK(blocking_connect)->Name("check_site against a local listener/floor");
BENCHMARK(check_site_system_resolver)->Name("check_site with the system resolver/ours");
// The same floor is registered a second time under another name, so that each "ours" row has a
// partner.
BENCHMARK(blocking_connect)->Name("check_site with the system resolver/floor");
