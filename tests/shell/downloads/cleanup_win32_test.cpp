// The clean-up after a killed run on Windows, where the mark is held by an open handle that
// shares no deletion: a held mark keeps its folder, a released one lets it go.
#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "downloads/staging.h"

namespace oru::downloads {
namespace {

namespace fs = std::filesystem;

TEST(CleanupWin32, OnlyFoldersWithAReleasedMarkGo) {
  test_support::TempFolder folder;
  auto running = reserve_temporary(folder.path, "running.bin", Language::English);
  auto killed = reserve_temporary(folder.path, "killed.bin", Language::English);
  ASSERT_TRUE(running.ok() && killed.ok());
  auto held = hold_temporary(folder.path, *running, Language::English);
  ASSERT_TRUE(held.ok()) << held.error();
  ASSERT_TRUE(hold_temporary(folder.path, *killed, Language::English).ok());  // released at once
  test_support::write_text(folder.path / *killed / "killed.bin", "partial");
  fs::create_directory(folder.path / "notes.part");
  test_support::write_text(folder.path / "notes.part" / "notes.txt", "mine");

  EXPECT_EQ(remove_abandoned_temporaries(folder.path), std::vector<std::string>{"killed.bin.part"});
  EXPECT_TRUE(fs::exists(folder.path / *running / std::string(kOwnMark)));
  EXPECT_TRUE(fs::exists(folder.path / "notes.part" / "notes.txt"));

  held->release();
  EXPECT_EQ(remove_abandoned_temporaries(folder.path), std::vector<std::string>{"running.bin.part"});
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace oru::downloads
