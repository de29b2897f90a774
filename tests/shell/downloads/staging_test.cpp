/*
 * Drives the staging steps of a download on real files in a throwaway folder: reserve a temporary
 * folder, write into it, then publish the file under a free name or discard everything. The
 * reservation returns a name, and that name is the only thing linking the later steps, so it goes
 * unchanged into temporary_folder, publish and discard. After each sequence the tests look at the
 * names and contents left on disk, since a stray folder or a replaced file matters as much as the
 * returned value.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "../support/temp_folder.h"
#include "downloads/staging.h"

namespace oru::downloads {
namespace {

using test_support::names_in;
using test_support::read_text;
using test_support::TempFolder;
using test_support::write_text;

// Goes through char8_t because a path built from a plain std::string is read in the platform's
// narrow encoding, which on Windows need not be UTF-8.
std::filesystem::path utf8_path(const std::filesystem::path& folder, const std::string& name) {
  return folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// One download through the staging steps: reserve, write what the engine would, publish.
std::string download(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
  // The reserved name only says where the bytes wait; publish gets the wanted name again and picks
  // the final number by itself.
  auto temporary = reserve_temporary(folder, name, Language::English);
  EXPECT_TRUE(temporary.ok()) << temporary.error();
  write_text(utf8_path(temporary_folder(folder, *temporary), name), bytes);
  auto published = publish(folder, *temporary, name, Language::English);
  EXPECT_TRUE(published.ok()) << published.error();
  return *published;
}

TEST(Staging, TheTemporaryFolderIsNeverTheFinalName) {
  TempFolder temp;
  write_text(temp.path / "board.pgn.part", "a file of that name");
  auto first = reserve_temporary(temp.path, "board.pgn", Language::English);
  // Nothing is written between the two calls, so the second can only move on to (2) if the first
  // has already created its folder on disk. The number goes before the extension, and .part stays
  // last.
  auto second = reserve_temporary(temp.path, "board.pgn", Language::English);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(*first, "board (1).pgn.part");
  EXPECT_EQ(*second, "board (2).pgn.part");
  EXPECT_TRUE(std::filesystem::is_directory(temporary_folder(temp.path, *first)));
  EXPECT_TRUE(std::filesystem::is_empty(temporary_folder(temp.path, *second)));
  EXPECT_EQ(read_text(temp.path / "board.pgn.part"), "a file of that name");
}

TEST(Staging, PublishingMovesTheFileOutAndRemovesTheTemporaryFolder) {
  TempFolder temp;
  auto temporary = reserve_temporary(temp.path, "board.pgn", Language::English);
  ASSERT_TRUE(temporary.ok());
  write_text(utf8_path(temporary_folder(temp.path, *temporary), "board.pgn"), "1. e4");
  // A second file beside the download: publish moves out only the name it is given, and this one
  // has to go with the folder.
  write_text(utf8_path(temporary_folder(temp.path, *temporary), "board.pgn.download"), "the writer's own");
  auto published = publish(temp.path, *temporary, "board.pgn", Language::English);
  ASSERT_TRUE(published.ok()) << published.error();
  EXPECT_EQ(*published, "board.pgn");
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{"board.pgn"});
  EXPECT_EQ(read_text(temp.path / "board.pgn"), "1. e4");
}

TEST(Staging, ATakenNameGetsTheNextNumberAndNoFileIsReplaced) {
  TempFolder temp;
  write_text(temp.path / "rules.txt", "mine");
  write_text(temp.path / "rules (1).txt", "mine too");
  // rules.txt and rules (1).txt are taken, so the file lands on (2); that result then takes (2),
  // and the next download gets (3).
  EXPECT_EQ(download(temp.path, "rules.txt", "first"), "rules (2).txt");
  EXPECT_EQ(download(temp.path, "rules.txt", "second"), "rules (3).txt");
  EXPECT_EQ(read_text(temp.path / "rules.txt"), "mine");
  EXPECT_EQ(read_text(temp.path / "rules (1).txt"), "mine too");
  EXPECT_EQ(read_text(temp.path / "rules (2).txt"), "first");
  EXPECT_EQ(read_text(temp.path / "rules (3).txt"), "second");
  EXPECT_EQ(names_in(temp.path).size(), 4u);
}

TEST(Staging, AFolderTakingTheNameIsNotReplacedEither) {
  TempFolder temp;
  // The check for a free name has to count folders as well as files, or the move would aim at an
  // existing folder.
  std::filesystem::create_directory(temp.path / "save.dat");
  EXPECT_EQ(download(temp.path, "save.dat", "x"), "save (1).dat");
  EXPECT_TRUE(std::filesystem::is_directory(temp.path / "save.dat"));
}

TEST(Staging, NonAsciiNamesArriveUnchanged) {
  TempFolder temp;
  EXPECT_EQ(download(temp.path, "партия.pgn", "1. e4"), "партия.pgn");
  EXPECT_EQ(read_text(utf8_path(temp.path, "партия.pgn")), "1. e4");
}

TEST(Staging, APublishThatFailsKeepsTheTemporaryFolderForDiscard) {
  TempFolder temp;
  auto temporary = reserve_temporary(temp.path, "lost.txt", Language::English);
  ASSERT_TRUE(temporary.ok());
  // Nothing was written: there is no file to move out.
  EXPECT_FALSE(publish(temp.path, *temporary, "lost.txt", Language::English).ok());
  // The exact set also shows that the failed publish left no empty lost.txt behind. Cleaning up is
  // the caller's part, through discard.
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{"lost.txt.part"});
  discard(temp.path, *temporary);
  EXPECT_TRUE(names_in(temp.path).empty());
}

TEST(Staging, DiscardRemovesTheTemporaryFolderWithEverythingInIt) {
  TempFolder temp;
  // A finished file of the same name does not disturb the reservation, which looks for a free
  // .part name, and discard must leave it alone.
  write_text(temp.path / "keep.txt", "k");
  auto temporary = reserve_temporary(temp.path, "keep.txt", Language::English);
  ASSERT_TRUE(temporary.ok());
  write_text(utf8_path(temporary_folder(temp.path, *temporary), "keep.txt"), "partial");
  write_text(utf8_path(temporary_folder(temp.path, *temporary), "keep (1).txt.download"), "the writer's own");
  discard(temp.path, *temporary);
  discard(temp.path, *temporary);  // already gone: no failure
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{"keep.txt"});
  EXPECT_EQ(read_text(temp.path / "keep.txt"), "k");
}

#ifndef _WIN32
// The POSIX form of the race: a file unlinked while remove_all walks the folder. (Windows keeps a
// file being deleted in its folder until its last handle closes: another race, not this one.)
TEST(Staging, DiscardRemovesTheFolderWhileTheWriterDeletesItsOwnFileInside) {
  TempFolder temp;
  auto temporary = reserve_temporary(temp.path, "cut.bin", Language::English);
  ASSERT_TRUE(temporary.ok());
  const auto staged = utf8_path(temporary_folder(temp.path, *temporary), "cut.bin");
  // Without going on after an entry that went meanwhile, the folder stayed about once in 500 tries.
  for (int round = 0; round < 2000; ++round) {
    // The discard of the round before removed the folder, so it is made again under the same
    // reserved name. In the first round it still exists, which create_directory accepts without an
    // error.
    std::filesystem::create_directory(temporary_folder(temp.path, *temporary));
    write_text(staged, "partial");
    std::thread writer([&] {
      // With the error_code overload a lost race is not thrown; an exception leaving the thread's
      // function would end the whole test program.
      std::error_code gone_already;
      std::filesystem::remove(staged, gone_already);
    });
    discard(temp.path, *temporary);
    // Joined before the assertion, because ASSERT_TRUE returns from the test on failure and
    // destroying a joinable thread terminates the program. It also keeps a slow writer from
    // deleting the next round's file.
    writer.join();
    ASSERT_TRUE(names_in(temp.path).empty()) << "round " << round;
  }
}
#endif

TEST(Staging, PrepareFolderCreatesMissingFolders) {
  TempFolder temp;
  const auto folder = temp.path / "new" / "Загрузки";
  EXPECT_TRUE(prepare_folder(folder, Language::Russian).ok());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The second call finds the folder in place and still has to succeed, so callers may prepare
  // before every download.
  EXPECT_TRUE(prepare_folder(folder, Language::Russian).ok());
}

TEST(Staging, AFileWhereTheFolderShouldBeIsAFailureInWords) {
  TempFolder temp;
  write_text(temp.path / "file", "x");
  // Covers the file itself and a path below it. Both messages name the folder that was asked for,
  // not the file that blocks it.
  for (const auto& folder : {temp.path / "file", temp.path / "file" / "below"}) {
    const Status prepared = prepare_folder(folder, Language::Russian);
    ASSERT_FALSE(prepared.ok()) << folder;
    EXPECT_EQ(prepared.error(), "папка «" + folder.string() + "»: это не папка");
  }
}

TEST(Staging, AMissingFolderFailsTheReservation) {
  TempFolder temp;
  auto temporary = reserve_temporary(temp.path / "gone", "a.txt", Language::English);
  ASSERT_FALSE(temporary.ok());
  // rfind with position 0 tests for a prefix; the text after the colon is left open.
  EXPECT_EQ(temporary.error().rfind("folder " + (temp.path / "gone").string() + ": ", 0), 0u) << temporary.error();
}

}  // namespace
}  // namespace oru::downloads
