/*
 * Runs the removal of abandoned temporary folders against real directories and compares the file
 * trees before and after. Each test builds a Folder, fills its download folder by hand or through
 * reserve_temporary and hold_temporary, calls remove_abandoned_temporaries and checks the returned
 * names, what is left on disk, or both. A folder goes when its name ends in .part, it carries the
 * mark file and nobody holds that mark; the table breaks one condition at a time or adds contents
 * that must keep the folder. The last test repeats the clean-up while a second thread keeps
 * exchanging a folder and a link.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "../support/temp_folder.h"
#include "downloads/staging.h"

namespace oru::downloads {
namespace {

namespace fs = std::filesystem;

// The download folder and a folder beside it that nothing may touch.
struct Folder {
  // Both folders lie under one temporary root, so links can lead from one to the other and a stray
  // change beside the download folder shows in its own tree.
  test_support::TempFolder root;
  Folder() {
    fs::create_directory(downloads());
    fs::create_directory(elsewhere());
  }
  fs::path downloads() const { return root.path / "Downloads"; }
  fs::path elsewhere() const { return root.path / "elsewhere"; }
};

void write(const fs::path& file) { test_support::write_text(file, "x"); }

// Everything below `root`, as relative paths, links as links.
std::set<std::string> tree(const fs::path& root) {
  // The order in which a directory is listed is unspecified; the set makes two trees equal
  // whenever they hold the same entries.
  std::set<std::string> all;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    all.insert(fs::relative(it->path(), root).generic_string());
  return all;
}

// A temporary folder as a run that was killed left it: the engine's partial file and its own
// intermediate beside the mark.
void killed_download(const fs::path& downloads, const std::string& temporary) {
  // Cuts the five characters of ".part", which reserve_temporary appends again: "case.part" is
  // asked for as "case". The check below fails if the name was taken and another one came back.
  auto reserved = reserve_temporary(downloads, temporary.substr(0, temporary.size() - 5), Language::English);
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(reserved.ok());
  ASSERT_EQ(*reserved, temporary);
  ASSERT_TRUE(hold_temporary(downloads, *reserved, Language::English).ok());  // let go at once: the run ended
  write(downloads / temporary / "partial");
  write(downloads / temporary / "partial.download");
}

struct CleanupCase {
  std::string what;
  // Fills the download folder before the clean-up. A mark that has to stay held is moved into the
  // vector, which outlives the clean-up call.
  std::function<void(const Folder&, std::vector<HeldFile>&)> make;
  bool removed;  // whether "case.part" (or what the case made) goes
};

class Cleanup : public ::testing::TestWithParam<CleanupCase> {};

// Each case alone in a download folder beside a user's file: only the program's own abandoned
// folder goes, and nothing outside the download folder changes.
TEST_P(Cleanup, RemovesOnlyTheProgramsAbandonedFolders) {
  Folder folder;
  // Declared after `folder` and so destroyed before it: held marks are let go before the
  // directories' owner goes away.
  std::vector<HeldFile> holds;
  test_support::write_text(folder.downloads() / "mine.txt", "a user's file");
  write(folder.elsewhere() / "precious.txt");
  GetParam().make(folder, holds);
  // Taken after `make`, so that whatever the case itself created, also in elsewhere(), belongs to
  // the expected state.
  const std::set<std::string> before = tree(folder.downloads());
  const std::set<std::string> outside = tree(folder.elsewhere());

  const std::vector<std::string> removed = remove_abandoned_temporaries(folder.downloads());

  std::set<std::string> expected = before;
  if (GetParam().removed) {
    EXPECT_EQ(removed, std::vector<std::string>{"case.part"});
    // Drops the folder and everything below it by prefix; "mine.txt" does not match and has to
    // survive.
    std::erase_if(expected, [](const std::string& p) { return p.starts_with("case.part"); });
  } else {
    EXPECT_EQ(removed, std::vector<std::string>{});
  }
  EXPECT_EQ(tree(folder.downloads()), expected);
  EXPECT_EQ(tree(folder.elsewhere()), outside);
}

// The last argument turns `what` into the test's name, so it must be unique and consist of
// letters, digits and underscores. In all cases but the last the object in question is called
// "case.part".
INSTANTIATE_TEST_SUITE_P(Table, Cleanup, ::testing::Values(
    CleanupCase{"a_killed_download", [](const Folder& f, auto&) { killed_download(f.downloads(), "case.part"); }, true},
    CleanupCase{"the_mark_alone", [](const Folder& f, auto&) {
      fs::create_directory(f.downloads() / "case.part");
      test_support::write_text(f.downloads() / "case.part" / std::string(kOwnMark), "");
    }, true},
    CleanupCase{"a_running_download_of_another_run", [](const Folder& f, std::vector<HeldFile>& holds) {
      fs::create_directory(f.downloads() / "case.part");
      auto held = hold_temporary(f.downloads(), "case.part", Language::English);
      ASSERT_TRUE(held.ok());
      // Without this move the hold would end with the lambda, and the folder would look like that
      // of a killed run.
      holds.push_back(std::move(*held));
      write(f.downloads() / "case.part" / "partial");
    }, false},
    CleanupCase{"a_users_folder_named_like_one", [](const Folder& f, auto&) {
      fs::create_directory(f.downloads() / "case.part");
      // The name fits but there is no mark, so the name alone must not be enough.
      write(f.downloads() / "case.part" / "notes.txt");
    }, false},
    CleanupCase{"a_users_empty_folder", [](const Folder& f, auto&) { fs::create_directory(f.downloads() / "case.part"); }, false},
    CleanupCase{"a_marked_folder_holding_a_folder", [](const Folder& f, auto&) {
      // This folder would go as it stands; the subfolder added next has to keep all of it, the
      // mark and partial files included.
      killed_download(f.downloads(), "case.part");
      fs::create_directory(f.downloads() / "case.part" / "photos");
      write(f.downloads() / "case.part" / "photos" / "1.jpg");
    }, false},
    CleanupCase{"a_marked_folder_holding_a_link_out", [](const Folder& f, auto&) {
      killed_download(f.downloads(), "case.part");
      // One link among the contents keeps the whole folder, and the file it leads to stays as
      // well.
      fs::create_symlink(f.elsewhere() / "precious.txt", f.downloads() / "case.part" / "partial.link");
    }, false},
    CleanupCase{"a_mark_that_is_a_link", [](const Folder& f, auto&) {
      fs::create_directory(f.downloads() / "case.part");
      write(f.elsewhere() / "mark");
      // Following this link would find a regular file and take the folder for a marked one.
      fs::create_symlink(f.elsewhere() / "mark", f.downloads() / "case.part" / std::string(kOwnMark));
    }, false},
    CleanupCase{"a_link_to_a_marked_folder_elsewhere", [](const Folder& f, auto&) {
      // The link's target meets every condition for removal, so only noticing the link itself
      // keeps both.
      killed_download(f.elsewhere(), "theirs.part");
      fs::create_directory_symlink(f.elsewhere() / "theirs.part", f.downloads() / "case.part");
    }, false},
    CleanupCase{"a_file_named_like_one", [](const Folder& f, auto&) { write(f.downloads() / "case.part"); }, false},
    CleanupCase{"a_marked_folder_of_another_name", [](const Folder& f, auto&) {
      // Marked and not held, but without the .part ending.
      fs::create_directory(f.downloads() / "case");
      test_support::write_text(f.downloads() / "case" / std::string(kOwnMark), "");
      write(f.downloads() / "case" / "partial");
    }, false}),
    [](const auto& info) { return info.param.what; });

TEST(Cleanup, RemovesEveryAbandonedFolderAmongOthersAndKeepsTheFiles) {
  Folder folder;
  write(folder.downloads() / "rules.txt");
  write(folder.downloads() / "партия.pgn");
  killed_download(folder.downloads(), "board.bin.part");
  // A name with a space and brackets, and one outside ASCII, have to come back unchanged.
  killed_download(folder.downloads(), "board.bin (1).part");
  killed_download(folder.downloads(), "доска.part");
  fs::create_directory(folder.downloads() / "draft.part");
  write(folder.downloads() / "draft.part" / "chapter 1.txt");

  std::vector<std::string> removed = remove_abandoned_temporaries(folder.downloads());
  // The clean-up's own order is not relied on. Sorted by bytes, "board.bin (1).part" precedes
  // "board.bin.part", because a space is smaller than a dot.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"board.bin (1).part", "board.bin.part", "доска.part"}));
  EXPECT_EQ(tree(folder.downloads()),
            (std::set<std::string>{"draft.part", "draft.part/chapter 1.txt", "rules.txt", "партия.pgn"}));
  // A second pass finds nothing more to remove.
  EXPECT_EQ(remove_abandoned_temporaries(folder.downloads()), std::vector<std::string>{});
}

TEST(Cleanup, AMissingDownloadFolderIsNotMade) {
  Folder folder;
  EXPECT_EQ(remove_abandoned_temporaries(folder.root.path / "none"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(folder.root.path / "none"));
}

TEST(Cleanup, TheMarkIsHeldUntilReleasedAndNeverTwice) {
  Folder folder;
  auto reserved = reserve_temporary(folder.downloads(), "a.txt", Language::English);
  ASSERT_TRUE(reserved.ok());
  auto held = hold_temporary(folder.downloads(), *reserved, Language::English);
  ASSERT_TRUE(held.ok());
  // A second hold is refused even within the same process, and the clean-up below respects the
  // first one.
  EXPECT_FALSE(hold_temporary(folder.downloads(), *reserved, Language::English).ok());
  EXPECT_EQ(remove_abandoned_temporaries(folder.downloads()), std::vector<std::string>{});
  held->release();
  EXPECT_EQ(remove_abandoned_temporaries(folder.downloads()), std::vector<std::string>{"a.txt.part"});
}

// A folder swapped for a link to a marked folder elsewhere while the clean-up looks at it: the
// clean-up removes the real folder (or its files) or nothing, never what the link leads to.
TEST(Cleanup, AFolderSwappedForALinkMeanwhileIsNeverFollowed) {
  Folder folder;
  killed_download(folder.elsewhere(), "theirs.part");
  const std::set<std::string> outside = tree(folder.elsewhere());
  const fs::path real = folder.downloads() / "case.part";
  // Named without .part, so that only the entry at `real` fits the clean-up's naming rule,
  // whichever of the two objects is there at the moment.
  const fs::path link = folder.downloads() / "link";
  fs::create_directory_symlink(folder.elsewhere() / "theirs.part", link);

  std::atomic<bool> done = false;
  std::thread swapper([&] {
    while (!done) {
      std::error_code ec;
      // The clean-up removed it: a killed run's folder again, in the link's place or its own.
      if (!fs::exists(fs::symlink_status(real, ec)) || !fs::exists(fs::symlink_status(link, ec))) {
        // An exchange needs both names to exist. Whichever is gone is made again as a marked
        // folder with a partial file, which keeps giving the clean-up something to remove.
        const fs::path missing = fs::exists(fs::symlink_status(real, ec)) ? link : real;
        fs::create_directory(missing, ec);
        test_support::write_text(missing / std::string(kOwnMark), "");
        write(missing / "partial");
      }
      ::renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    }
  });
  // Stops at the first change outside, or after 3000 rounds without one.
  for (int round = 0; round < 3000 && tree(folder.elsewhere()) == outside; ++round)
    remove_abandoned_temporaries(folder.downloads());
  // Must be set before the join, or the swapper would loop for ever and the join would not return.
  done = true;
  swapper.join();
  EXPECT_EQ(tree(folder.elsewhere()), outside);
}

}  // namespace
}  // namespace oru::downloads
