// The download folder as Windows names it: the Downloads known folder of the user.
#include <gtest/gtest.h>

#include "downloads/download_folder.h"

namespace oru::downloads {
namespace {

TEST(DownloadFolderWin32, IsTheUsersDownloadsKnownFolder) {
  const auto folder = download_folder(Language::English);
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_TRUE(folder->is_absolute());
  EXPECT_EQ(folder->filename(), std::filesystem::path(L"Downloads"));
}

}  // namespace
}  // namespace oru::downloads
