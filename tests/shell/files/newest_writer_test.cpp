/*
 * Checks a writer that keeps only the last content offered and puts it on disk when flushed. offer
 * hands over content, flush writes what is still unwritten and reports success, and the tests then
 * read the file back. A failed flush must keep the content, and flushes from several threads must
 * not let older content win.
 */
#include "files/newest_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../support/temp_folder.h"

namespace oru::files {
namespace {

using test_support::read_text;
using test_support::TempFolder;
using test_support::write_text;

constexpr const char* kFileName = "site-state.json";

TEST(NewestWriter, WritesTheNewestContentAndReplacesALink) {
  TempFolder folder;
  // The data folder does not exist yet; the first flush with content has to create it.
  const auto file = folder.path / "data" / kFileName;
  NewestWriter writer(file);
  ASSERT_TRUE(writer.flush());  // nothing offered: nothing written
  EXPECT_FALSE(std::filesystem::exists(file));

  writer.offer("first\n");
  writer.offer("second\n");
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(read_text(file), "second\n");

  // Written once: a flush with nothing new leaves the file alone, even one changed meanwhile.
  write_text(file, "changed by hand\n");
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(read_text(file), "changed by hand\n");

  // A link in the file's place is replaced by the file; what it pointed at stays untouched.
  std::filesystem::remove(file);
  write_text(folder.path / "elsewhere", "other");
  std::filesystem::create_symlink(folder.path / "elsewhere", file);
  writer.offer("third\n");
  ASSERT_TRUE(writer.flush());
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(read_text(file), "third\n");
  EXPECT_EQ(read_text(folder.path / "elsewhere"), "other");
}

TEST(NewestWriter, AFolderInTheFilesPlaceFailsAndIsTriedAgain) {
  TempFolder folder;
  const auto file = folder.path / kFileName;
  std::filesystem::create_directory(file);
  NewestWriter writer(file);
  writer.offer("content\n");
  EXPECT_FALSE(writer.flush());
  EXPECT_TRUE(std::filesystem::is_directory(file));
  // This remove works only on an empty folder, so it also shows that the failed flush left nothing
  // inside.
  std::filesystem::remove(file);
  // Nothing is offered again: the content comes from the flush that failed.
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(read_text(file), "content\n");
}

TEST(NewestWriter, FlushesFromSeveralThreadsEndWithTheNewest) {
  TempFolder folder;
  const auto file = folder.path / kFileName;
  NewestWriter writer(file);
  std::vector<std::thread> flushers;
  for (int i = 0; i < 8; ++i) {
    writer.offer("content " + std::to_string(i) + "\n");
    // The result is dropped because a flusher may write a later offer or find nothing left; only
    // the final state counts.
    flushers.emplace_back([&writer] { (void)writer.flush(); });
  }
  writer.offer("the newest\n");
  for (auto& t : flushers) t.join();
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(read_text(file), "the newest\n");
  // No helper file may remain beside the target.
  EXPECT_EQ(test_support::names_in(folder.path), std::set<std::string>{kFileName});
}

}  // namespace
}  // namespace oru::files
