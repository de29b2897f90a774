// The site check: which host and port it tries, and how it walks the candidate addresses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../support/parsed_url.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "commands/reachability.h"

namespace oru::commands {
namespace {

using namespace std::chrono_literals;

// Used where the outcome doesn't depend on a generous wait. A test with a silent port has to sit
// this span out in full, so its length is paid in test time.
constexpr auto kShortTimeout = 300ms;

using test_support::parsed;

// A port written in the address wins, and without one the scheme decides: 443 for https and wss,
// 80 for http and ws, 21 for ftp. The foo row shows that a scheme without a default still gives a
// target once the port is written, here 99. An IPv6 host is expected without its brackets, so
// "[::1]" becomes "::1".
TEST(CheckTarget, PortFromTheAddressOrItsSchemeDefault) {
  struct Case {
    const char* address;
    const char* host;
    bool ip_literal;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8157/", "127.0.0.1", true, 8157},
      {"https://games.example/lobby", "games.example", false, 443},
      {"https://games.example:443/", "games.example", false, 443},
      {"https://games.example:8443/", "games.example", false, 8443},
      {"http://games.example/", "games.example", false, 80},
      {"ws://games.example/", "games.example", false, 80},
      {"wss://games.example/", "games.example", false, 443},
      {"ftp://games.example/", "games.example", false, 21},
      {"http://[::1]:8080/", "::1", true, 8080},
      {"https://[2001:db8::1]/", "2001:db8::1", true, 443},
      {"foo://games.example:99/", "games.example", false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto target = check_target(parsed(c.address));
    // Stops the test here when there is no target, because the lines below dereference it.
    ASSERT_TRUE(target);
    EXPECT_EQ(target->host, c.host);
    EXPECT_EQ(target->is_ip_literal, c.ip_literal);
    EXPECT_EQ(target->port, c.port);
  }
}

TEST(CheckTarget, NothingWithoutAHostOrAPort) {
  for (const char* address : {"mailto:someone@games.example", "file:///tmp/x", "foo://games.example/", "foo:/path",
                              "data:text/plain,x"})
    EXPECT_FALSE(check_target(parsed(address))) << address;
}

// A TCP socket on 127.0.0.1, closed with the fixture.
struct Socket {
  // -1 means that nothing is owned, which is also what a failed socket() call returns.
  int fd = -1;
  Socket() = default;
  explicit Socket(int f) : fd(f) {}
  // Ownership moves with the descriptor. The source is left at -1 so that its destructor doesn't
  // close a descriptor the new owner still uses, which matters when a vector moves its elements as
  // it grows. Declaring this constructor also removes the implicit copy, so two objects can't own
  // one descriptor.
  Socket(Socket&& o) noexcept : fd(o.fd) { o.fd = -1; }
  // Assigning over a live object would lose the descriptor it holds without closing it, so that is
  // ruled out.
  Socket& operator=(Socket&&) = delete;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

// Port and address go in network byte order. Port 0 asks the kernel for a free port at bind time,
// which port_of then reads back.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// An Endpoint carries the socket address as raw bytes, so the whole sockaddr_in is copied, padding
// included.
Endpoint endpoint_of(const sockaddr_in& a) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&a);
  return Endpoint{std::vector<unsigned char>(bytes, bytes + sizeof a)};
}

// Needed after a bind to port 0, since the local variable passed to bind still says 0. The result
// is in host byte order, ready to go back into loopback().
std::uint16_t port_of(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  return ntohs(a.sin_port);
}

// Nothing here calls accept. The kernel finishes handshakes for a listening socket by itself, so a
// client's connect succeeds as long as the backlog has room. The checks are EXPECT because ASSERT
// can't be used in a function that returns a value.
Socket listener(int backlog) {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in a = loopback(0);
  EXPECT_EQ(::bind(s.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
  EXPECT_EQ(::listen(s.fd, backlog), 0) << std::strerror(errno);
  return s;
}

// Starts a connection; true when the handshake finished within `wait`.
bool handshake_within(const Socket& s, std::uint16_t port, std::chrono::milliseconds wait) {
  const sockaddr_in a = loopback(port);
  if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
  // The normal answer of a non-blocking socket whose handshake is under way; another error means
  // that the attempt has already failed.
  if (errno != EINPROGRESS) return false;
  pollfd p{s.fd, POLLOUT, 0};
  // 0 is a time-out and -1 an error, and both count as no handshake.
  if (::poll(&p, 1, static_cast<int>(wait.count())) != 1) return false;
  int err = 0;
  socklen_t len = sizeof err;
  // A socket becomes writable after a failed connect too, so POLLOUT alone proves nothing.
  // SO_ERROR holds the real outcome, with 0 for a connection.
  return ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

// A port that is listening but does not answer: the listener never accepts, and its
// queue is filled with connections, so the kernel drops every further SYN.
struct SilentPort {
  // Must stay declared before the port, whose initialiser reads this descriptor; members are
  // initialised in order of declaration.
  Socket listening = listener(0);
  // Keeps the connected clients open for as long as the fixture lives.
  std::vector<Socket> queued;
  std::uint16_t port = port_of(listening.fd);

  SilentPort() {
    // Connects until one attempt gets no answer. If two connections fit, the third waits 200 ms,
    // fails and ends the constructor, and its socket closes on return. The bound of 64 keeps a
    // queue that doesn't fill from looping forever.
    for (int i = 0; i < 64; ++i) {
      Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      if (!handshake_within(s, port, 200ms)) return;  // the queue is full
      queued.push_back(std::move(s));
    }
    ADD_FAILURE() << "the listening queue never filled";
  }
};

// A port on which nothing listens: bound once, then released.
std::uint16_t closed_port() {
  // The port is read before the socket's destructor runs, so the number outlives the socket that
  // held it.
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in a = loopback(0);
  EXPECT_EQ(::bind(s.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  return port_of(s.fd);
}

// The kernel completes the handshake from the backlog, so the check succeeds although no code
// accepts the connection.
TEST(AnyEndpointAccepts, AListeningPortAccepts) {
  const Socket open = listener(16);
  EXPECT_TRUE(any_endpoint_accepts({endpoint_of(loopback(port_of(open.fd)))}, kConnectTimeout));
}

TEST(AnyEndpointAccepts, AClosedPortRefuses) {
  EXPECT_FALSE(any_endpoint_accepts({endpoint_of(loopback(closed_port()))}, kConnectTimeout));
}

// An endpoint without address bytes counts as one that can't be reached, and the walk goes on past
// it: the last check puts one in front of a listening port and still expects success.
TEST(AnyEndpointAccepts, NoCandidatesOrEmptyOnesRefuse) {
  EXPECT_FALSE(any_endpoint_accepts({}, kShortTimeout));
  EXPECT_FALSE(any_endpoint_accepts({Endpoint{}}, kShortTimeout));
  const Socket open = listener(16);
  EXPECT_TRUE(any_endpoint_accepts({Endpoint{}, endpoint_of(loopback(port_of(open.fd)))}, kShortTimeout));
}

// No refusal comes back from this port, so the result has to come from the time-out.
TEST(AnyEndpointAccepts, ASilentPortTimesOut) {
  const SilentPort silent;
  EXPECT_FALSE(any_endpoint_accepts({endpoint_of(loopback(silent.port))}, kShortTimeout));
}

TEST(AnyEndpointAccepts, GoesOnToTheNextCandidateAfterTheTimeout) {
  const SilentPort silent;
  const Socket open = listener(16);
  // The order is the point: the silent address comes first, so success proves that a time-out
  // moves the walk on to the next address instead of ending it.
  const std::vector<Endpoint> candidates = {endpoint_of(loopback(silent.port)),
                                            endpoint_of(loopback(port_of(open.fd)))};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(any_endpoint_accepts(candidates, kShortTimeout));
  // Not a speed check: the first candidate was tried and its whole time-out spent
  // before the second was reached, rather than skipped.
  EXPECT_GE(std::chrono::steady_clock::now() - start, kShortTimeout);
}

TEST(AnyEndpointAccepts, StopsAtTheFirstThatAccepts) {
  const Socket open = listener(16);
  const SilentPort silent;
  const auto start = std::chrono::steady_clock::now();
  // With the order reversed, the accepting address must end the walk at once. The time-out is made
  // huge so that a wait on the silent port would show in the elapsed time.
  EXPECT_TRUE(any_endpoint_accepts({endpoint_of(loopback(port_of(open.fd))), endpoint_of(loopback(silent.port))},
                                   std::chrono::milliseconds(60'000)));
  // The silent second candidate would have cost the whole minute.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60'000));
}

// A resolver reports failure with nullopt, as distinct from an empty list. The call count also
// pins that a failed lookup isn't repeated.
TEST(SiteReachable, AFailingResolverGivesFalse) {
  const Socket open = listener(16);
  int calls = 0;
  const Resolver failing = [&](const HostPort&) -> std::optional<std::vector<Endpoint>> {
    ++calls;
    return std::nullopt;
  };
  EXPECT_FALSE(site_reachable(parsed("https://games.example/"), failing, kShortTimeout));
  EXPECT_EQ(calls, 1);
}

TEST(SiteReachable, ResolvesTheTargetAndTriesItsAddressesInOrder) {
  const SilentPort silent;
  const Socket open = listener(16);
  std::optional<HostPort> asked;
  const Resolver two_addresses = [&](const HostPort& target) -> std::optional<std::vector<Endpoint>> {
    asked = target;
    // The endpoints carry their own ports, which differ from the 443 in the target. Success
    // therefore shows that the connection goes to what the resolver returned, not to a port put in
    // afterwards.
    return std::vector<Endpoint>{endpoint_of(loopback(silent.port)), endpoint_of(loopback(port_of(open.fd)))};
  };
  EXPECT_TRUE(site_reachable(parsed("https://games.example/"), two_addresses, kShortTimeout));
  // Guards the dereferences below in case the resolver was not called.
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->host, "games.example");
  EXPECT_FALSE(asked->is_ip_literal);
  EXPECT_EQ(asked->port, 443);
}

// The foo scheme has no default port, so there is no target and the check has to end before any
// lookup. The flag proves that, since an empty list from the resolver would give false as well.
TEST(SiteReachable, NoResolutionForAnAddressWithoutTarget) {
  bool called = false;
  const Resolver resolver = [&](const HostPort&) -> std::optional<std::vector<Endpoint>> {
    called = true;
    return std::vector<Endpoint>{};
  };
  EXPECT_FALSE(site_reachable(parsed("foo://games.example/"), resolver, kShortTimeout));
  EXPECT_FALSE(called);
}

TEST(SiteReachable, WithTheSystemResolverOnAnAddressLiteral) {
  const Socket open = listener(16);
  const std::string listening = "http://127.0.0.1:" + std::to_string(port_of(open.fd)) + "/";
  // Resolver and time-out are left to their defaults here, so the whole path runs from the address
  // text to a real connection.
  EXPECT_TRUE(site_reachable(parsed(listening.c_str())));
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port()) + "/";
  EXPECT_FALSE(site_reachable(parsed(closed.c_str())));
}

TEST(SystemResolve, AnAddressLiteralIsThatOneAddress) {
  const auto v4 = system_resolve({"127.0.0.1", true, 8157});
  ASSERT_TRUE(v4);
  // The size check comes before the first element is read as a socket address.
  ASSERT_EQ(v4->size(), 1u);
  const auto* a = reinterpret_cast<const sockaddr_in*>((*v4)[0].sockaddr_bytes.data());
  EXPECT_EQ(a->sin_family, AF_INET);
  EXPECT_EQ(ntohs(a->sin_port), 8157);
  EXPECT_EQ(ntohl(a->sin_addr.s_addr), INADDR_LOOPBACK);

  const auto v6 = system_resolve({"::1", true, 443});
  ASSERT_TRUE(v6);
  ASSERT_EQ(v6->size(), 1u);
  const auto* b = reinterpret_cast<const sockaddr_in6*>((*v6)[0].sockaddr_bytes.data());
  EXPECT_EQ(b->sin6_family, AF_INET6);
  EXPECT_EQ(ntohs(b->sin6_port), 443);
}

// The flag claims a literal but the text isn't one, so the result must be empty.
TEST(SystemResolve, AnInvalidLiteralFails) {
  EXPECT_FALSE(system_resolve({"not an address", true, 80}));
}

}  // namespace
}  // namespace oru::commands
