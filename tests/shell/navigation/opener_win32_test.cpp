// The system opener on Windows, over the shell's execute operation, with the rules it is used under.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "navigation/hand_over.h"
#include "navigation/system_opener.h"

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

}  // namespace
}  // namespace oru
