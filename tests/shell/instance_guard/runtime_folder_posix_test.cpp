/*
 * Checks how the folder for the guard's files is picked, first as a pure rule over a table of
 * facts, then against real folders on disk. The fixture gives each test its own temporary folder,
 * which choose_runtime_folder receives as the parent of its private fallback, and private_path()
 * spells out the name that fallback must have. Tests prepare modes, owners or obstacles, call the
 * function, then compare the returned path and what is on disk. Refusals must return an error
 * instead of a folder.
 */
#include "instance_guard/runtime_folder_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../support/temp_folder.h"

namespace oru::instance_guard {
namespace {

namespace fs = std::filesystem;

class RuntimeFolderTest : public testing::Test {
 protected:
  test_support::TempFolder temp;
  // Ends in the effective user id, so uid 1000 gives "app.test-1000". The prefix must match the
  // "app.test" that the tests pass to choose_runtime_folder.
  std::string private_path() const { return temp.text() + "/app.test-" + std::to_string(::geteuid()); }
};

struct FactsCase {
  const char* name;
  FolderFacts facts;
  bool is_private;
};

TEST(PrivateFolderRule, OnlyADirectoryOfOursWithMode0700) {
  // The rule gets the facts and the user as arguments, so any number works and neither a real
  // folder nor root is needed.
  constexpr uid_t kUs = 1000;
  const FactsCase cases[] = {
      {"ours, 0700", {true, kUs, 0700}, true},
      {"ours, 0755", {true, kUs, 0755}, false},
      {"ours, 0777", {true, kUs, 0777}, false},
      {"ours, 0711 (others may pass through)", {true, kUs, 0711}, false},
      {"ours, 0770 (the group may write)", {true, kUs, 0770}, false},
      {"ours, 0500 (not even writable by us)", {true, kUs, 0500}, false},
      {"ours, 0700 with the sticky bit", {true, kUs, 01700}, false},
      {"ours, 0700 with set-group-id", {true, kUs, 02700}, false},
      {"another user's, 0700", {true, 0, 0700}, false},
      {"not a directory", {false, kUs, 0700}, false},
  };
  for (const FactsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_private_folder(c.facts, kUs), c.is_private);
  }
}

TEST_F(RuntimeFolderTest, UsesXdgRuntimeDirWhenItIsOurAbsoluteDirectoryWithMode0700) {
  ASSERT_EQ(::chmod(temp.text().c_str(), 0700), 0);
  const Result<std::string> folder = choose_runtime_folder(temp.text().c_str(), temp.text(), "app.test");
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(*folder, temp.text());
  EXPECT_FALSE(fs::exists(private_path()));
}

TEST_F(RuntimeFolderTest, AnXdgRuntimeDirOthersMayUseGivesThePrivateFolder) {
  const std::string runtime = temp.text() + "/run";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  // 01777 has the sticky bit, as a shared /tmp does, and must be turned down like the others.
  for (const mode_t mode : {0777, 0755, 0711, 0770, 01777}) {
    SCOPED_TRACE(mode);
    // Without this, later rounds would find the fallback folder of the round before instead of
    // having it made.
    fs::remove_all(private_path());
    // chmod is not subject to the umask; a mode given to mkdir would lose bits such as 0022.
    ASSERT_EQ(::chmod(runtime.c_str(), mode), 0);
    const Result<std::string> folder = choose_runtime_folder(runtime.c_str(), temp.text(), "app.test");
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(*folder, private_path());
  }
}

TEST_F(RuntimeFolderTest, FallsBackToAPrivateFolderCreatedWithMode0700) {
  const std::string file = temp.text() + "/file";
  std::ofstream(file) << "x";
  const std::string foreign = temp.text() + "/foreign";
  fs::create_directory(foreign);
  // Giving a folder away normally needs root. Without it the last case below becomes nullptr and
  // repeats the unset case.
  const bool can_chown = ::chown(foreign.c_str(), 65534, 65534) == 0;
  const std::string missing = temp.text() + "/missing";
  const mode_t old_umask = ::umask(0077);
  // The cast gives the list one element type; a bare nullptr would stop its deduction.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/dir", file.c_str(), missing.c_str(),
                          can_chown ? foreign.c_str() : nullptr}) {
    fs::remove_all(private_path());
    const Result<std::string> folder = choose_runtime_folder(xdg, temp.text(), "app.test");
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(*folder, private_path()) << (xdg ? xdg : "(unset)");
    // lstat reports on the entry itself, so a symlink to a 0700 folder would not pass.
    struct stat info {};
    ASSERT_EQ(::lstat(private_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
  }
  ::umask(old_umask);
}

TEST_F(RuntimeFolderTest, CreatesMode0700EvenUnderAStrictUmask) {
  // This mask strips every bit from a new folder, so 0700 requested at creation alone would end as
  // 0000. The old mask is restored before the assertions because it belongs to the whole process.
  const mode_t old_umask = ::umask(0777);
  const Result<std::string> folder = choose_runtime_folder(nullptr, temp.text(), "app.test");
  ::umask(old_umask);
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(*folder, private_path());
  EXPECT_EQ(fs::status(private_path()).permissions(), fs::perms::owner_all);
}

TEST_F(RuntimeFolderTest, ReusesItsOwnPrivateFolder) {
  ASSERT_EQ(::mkdir(private_path().c_str(), 0700), 0);
  // The marker file tells reuse from removal and re-creation, which would return the same path.
  std::ofstream(private_path() + "/kept") << "x";
  EXPECT_EQ(choose_runtime_folder(nullptr, temp.text(), "app.test").value(), private_path());
  EXPECT_TRUE(fs::exists(private_path() + "/kept"));
}

struct Squatter {
  const char* name;
  // Gets the path where the private folder belongs and the test's own folder, and puts an obstacle
  // at the first.
  std::function<bool(const std::string& path, const std::string& temp)> prepare;  // false: cannot set up here
};

class PrivateFolderRefuses : public RuntimeFolderTest, public testing::WithParamInterface<Squatter> {};

TEST_P(PrivateFolderRefuses, WhatIsNotOursAndPrivate) {
  if (!GetParam().prepare(private_path(), temp.text())) GTEST_SKIP() << "needs root to give a folder away";
  const Result<std::string> folder = choose_runtime_folder(nullptr, temp.text(), "app.test");
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.error().find(private_path()), std::string::npos) << folder.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolderRefuses,
    testing::Values(
        Squatter{"readable_by_others",
                 [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0755) == 0 && ::chmod(p.c_str(), 0755) == 0; }},
        Squatter{"symlink_to_a_private_folder",
                 [](const std::string& p, const std::string& t) {
                   // The target alone would pass the rule, so this case fails only because the
                   // link itself is judged.
                   return ::mkdir((t + "/real").c_str(), 0700) == 0 && ::symlink((t + "/real").c_str(), p.c_str()) == 0;
                 }},
        Squatter{"regular_file", [](const std::string& p, const std::string&) { return bool(std::ofstream(p) << "x"); }},
        Squatter{"owned_by_another_user",
                 [](const std::string& p, const std::string&) {
                   return ::mkdir(p.c_str(), 0700) == 0 && ::chown(p.c_str(), 65534, 65534) == 0;
                 }}),
    [](const testing::TestParamInfo<Squatter>& info) { return std::string(info.param.name); });

TEST_F(RuntimeFolderTest, ReportsAFolderThatCannotBeCreated) {
  // Two levels are absent, so the private folder has no existing parent to be created in.
  const Result<std::string> folder = choose_runtime_folder(nullptr, temp.text() + "/missing/parent", "app.test");
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.error().find("No such file or directory"), std::string::npos) << folder.error();
}

}  // namespace
}  // namespace oru::instance_guard
