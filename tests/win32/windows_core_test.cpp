// The Windows forms of the program's Qt-free pieces: per-user folders, the 8 MiB
// configuration thread, the site check's connection test and the system opener with the
// rules it is used under.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/reachability.h"
#include "config/folders.h"
#include "lib/big_stack.h"
#include "navigation/hand_over.h"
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
  const Status opened = navigation::open_with_default_handler("C:\\no\\such\\folder\\file.ludora-test");
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().find('('), std::string::npos) << opened.error();  // "<system text> (<code>)"
}

// The opener as the program uses it, over the shell's execute operation: an address longer
// than a command line can hold is refused before the shell sees it, in one short line.
TEST(WindowsOpener, AnAddressTooLongForACommandLineIsRefusedInOneShortLine) {
  std::vector<std::string> lines;
  navigation::BrowserOpener opener({navigation::open_with_default_handler, navigation::kLongestHandOver},
                                   [&lines](const std::string& line) { lines.push_back(line); });
  const std::string address = "https://ludora.example/?q=" + std::string(2'000'000, 'q');
  opener.hand_over(address, [](std::function<void()> job) { job(); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "не открыть " + address.substr(0, 2000) + "… в браузере: адрес слишком длинный: 2000026 байт, " +
                          "система принимает не больше " + std::to_string(navigation::kLongestHandOver));
}

}  // namespace
}  // namespace oru
