// The Windows forms of the program's Qt-free pieces: per-user folders, the 8 MiB
// configuration thread, the site check's connection test and the system opener.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "commands/reachability.h"
#include "config/folders.h"
#include "lib/big_stack.h"
#include "navigation/system_opener.h"

namespace oru {
namespace {

TEST(WindowsFolders, RoamingAndLocalApplicationDataNamedByTheIdentifier) {
  const auto config = config::config_folder("com.oru.desktop");
  const auto data = config::data_folder("com.oru.desktop");
  ASSERT_TRUE(config && data);
  EXPECT_TRUE(config->is_absolute());
  EXPECT_EQ(config->filename(), "com.oru.desktop");
  EXPECT_EQ(config->parent_path().filename(), "Roaming");
  EXPECT_EQ(data->filename(), "com.oru.desktop");
  EXPECT_EQ(data->parent_path().filename(), "Local");
}

TEST(WindowsContextThread, RunsOnAnotherThreadWithAnEightMebibyteStack) {
  ULONG_PTR low = 0, high = 0;
  DWORD caller = GetCurrentThreadId(), worker = 0;
  const oru::Status ran = run_on_thread_with_stack(kContextThreadStack, [&] {
    worker = GetCurrentThreadId();
    GetCurrentThreadStackLimits(&low, &high);
  });
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_NE(worker, caller);
  EXPECT_GE(high - low, kContextThreadStack);
}

// A listening socket on 127.0.0.1, and its port.
struct Listener {
  SOCKET socket = INVALID_SOCKET;
  std::uint16_t port = 0;
  Listener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(socket, 4);
    int len = sizeof addr;
    getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~Listener() { closesocket(socket); }
};

commands::Endpoint loopback(std::uint16_t port) {
  auto endpoints = commands::system_resolve({"127.0.0.1", true, port});
  return endpoints && !endpoints->empty() ? endpoints->front() : commands::Endpoint{};
}

TEST(WindowsSiteCheck, ConnectsToAListenerAndNotToAClosedPort) {
  std::uint16_t closed_port;
  {
    Listener gone;
    closed_port = gone.port;
  }
  Listener listener;
  const auto open = loopback(listener.port);
  ASSERT_FALSE(open.sockaddr_bytes.empty());
  EXPECT_TRUE(commands::connects_within(open, std::chrono::milliseconds(3000)));
  EXPECT_FALSE(commands::connects_within(loopback(closed_port), std::chrono::milliseconds(3000)));
  EXPECT_FALSE(commands::system_resolve({"name.invalid", false, 443}).has_value());
}

TEST(WindowsOpener, AFailureGivesTheSystemsReason) {
  const auto error = navigation::open_with_default_handler("C:\\no\\such\\folder\\file.ludora-test");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find('('), std::string::npos) << *error;  // "<system text> (<code>)"
}

}  // namespace
}  // namespace oru
