// The site check's resolver and connection test over Windows sockets.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "commands/reachability.h"

namespace oru {
namespace {

// A listening socket on 127.0.0.1, and its port.
struct Listener {
  SOCKET socket = INVALID_SOCKET;
  std::uint16_t port = 0;
  Listener() {
    WSADATA data;
    // Winsock has to be started before the first socket call of the process, so it happens ahead
    // of the socket's creation.
    WSAStartup(MAKEWORD(2, 2), &data);
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(socket, 4);
    int len = sizeof addr;
    // The zeroed address asked for port 0, so the port that was really assigned has to be read
    // back.
    getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~Listener() { closesocket(socket); }
};

// Gets the address through the resolver under test. A failed lookup becomes an endpoint without
// bytes, which the test checks for before it connects.
commands::Endpoint loopback(std::uint16_t port) {
  auto endpoints = commands::system_resolve({"127.0.0.1", true, port});
  return endpoints && !endpoints->empty() ? endpoints->front() : commands::Endpoint{};
}

TEST(WindowsSiteCheck, ConnectsToAListenerAndNotToAClosedPort) {
  std::uint16_t closed_port;
  {
    // The inner scope closes this socket, which leaves a port number with no listener behind it.
    Listener gone;
    closed_port = gone.port;
  }
  Listener listener;
  const auto open = loopback(listener.port);
  ASSERT_FALSE(open.sockaddr_bytes.empty());
  EXPECT_TRUE(commands::connects_within(open, std::chrono::milliseconds(3000)));
  EXPECT_FALSE(commands::connects_within(loopback(closed_port), std::chrono::milliseconds(3000)));
  // The .invalid domain is reserved and doesn't resolve, so the lookup must report failure.
  EXPECT_FALSE(commands::system_resolve({"name.invalid", false, 443}).has_value());
}

}  // namespace
}  // namespace oru
