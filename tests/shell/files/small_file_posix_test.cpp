/*
 * Checks on POSIX that a small file is read whole up to a size limit, and that a path naming
 * something other than a regular file is refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../window_state/temp_folder.h"
#include "files/small_file.h"

namespace oru::files {
namespace {

using window_state::testing::TempFolder;
using window_state::testing::write_text;

TEST(ReadSmallFile, GivesARegularFileUpToTheLimit) {
  TempFolder folder;
  write_text(folder.path / "f", "12345");
  auto text = read_small_file(folder.path / "f", 5);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "12345");
  // One byte over the limit fails the read; the text is not cut to four bytes.
  EXPECT_FALSE(read_small_file(folder.path / "f", 4));
}

TEST(ReadSmallFile, RefusesWhatIsNoRegularFile) {
  TempFolder folder;
  write_text(folder.path / "target", "{}");
  // The target is readable, so the refusal comes from the link itself.
  std::filesystem::create_symlink(folder.path / "target", folder.path / "link");
  std::filesystem::create_directory(folder.path / "folder");
  ASSERT_EQ(::mkfifo((folder.path / "fifo").c_str(), 0600), 0);  // no writer: a blocking open would hang
  for (const char* name : {"link", "folder", "fifo", "missing"})
    EXPECT_FALSE(read_small_file(folder.path / name, 1024)) << name;
}

}  // namespace
}  // namespace oru::files
