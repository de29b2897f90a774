// The system opener on Windows, over the shell's execute operation, with the rules it is used under.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../support/temp_folder.h"
#include "navigation/hand_over.h"
#include "navigation/system_opener.h"
#include "text/utf8.h"

namespace oru {
namespace {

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

// What the session gave this test program, taken before main as the opener takes it.
const std::optional<std::wstring> session_engine_switches = []() -> std::optional<std::wstring> {
  const DWORD n = GetEnvironmentVariableW(L"QTWEBENGINE_CHROMIUM_FLAGS", nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(L"QTWEBENGINE_CHROMIUM_FLAGS", value.data(), n));
  return value;
}();

// The handler of a scheme of the test's own writes the variable as it got it. The program sets
// it as Qt does, through the C runtime, which also writes the process's environment block.
TEST(WindowsOpener, StartsTheHandlerWithTheEngineSwitchesTheSessionSet) {
  const test_support::TempFolder temp;
  const std::filesystem::path out = temp.path / "environment.txt";
  const std::filesystem::path done = temp.path / "environment.done";
  const std::wstring key = L"ludora-opener-test";
  const std::wstring command = L"cmd.exe /d /c set>\"" + out.wstring() + L"\"&echo done>\"" + done.wstring() + L"\"";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), L"URL Protocol", REG_SZ, L"", sizeof(wchar_t)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, (key + L"\\shell\\open\\command").c_str(), nullptr, REG_SZ, command.c_str(),
                            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  _wputenv_s(L"QTWEBENGINE_CHROMIUM_FLAGS", L"--disable-background-timer-throttling");

  const Status opened = navigation::open_with_default_handler("ludora-opener-test:check");

  _wputenv_s(L"QTWEBENGINE_CHROMIUM_FLAGS", session_engine_switches.value_or(L"").c_str());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  ASSERT_TRUE(opened.ok()) << opened.error();
  // cmd's "set" lists the whole environment, one NAME=value line each; the second file says
  // the listing is complete.
  for (int i = 0; i < 100 && !std::filesystem::exists(done); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string listed = "\r\n" + test_support::read_text(out);
  ASSERT_NE(listed.find("\r\nPATH="), std::string::npos) << listed;
  const std::string entry = "\r\nQTWEBENGINE_CHROMIUM_FLAGS=";
  std::string got = "unset";
  if (const std::size_t at = listed.find(entry); at != std::string::npos) {
    const std::size_t value = at + entry.size();
    got = listed.substr(value, listed.find('\r', value) - value);
  }
  const std::optional<std::wstring>& set = session_engine_switches;
  EXPECT_EQ(got, set ? text::utf16_to_utf8(std::u16string(set->begin(), set->end())) : "unset");
}

}  // namespace
}  // namespace oru
