#include "instance_guard/runtime_folder_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "temp_folder.h"

namespace oru::instance_guard {
namespace {

namespace fs = std::filesystem;

class RuntimeFolderTest : public testing::Test {
 protected:
  TempFolder temp;
  std::string private_path() const { return temp.path + "/app.test-" + std::to_string(::geteuid()); }
};

TEST_F(RuntimeFolderTest, UsesXdgRuntimeDirWhenItIsOurAbsoluteDirectory) {
  const RuntimeFolder folder = choose_runtime_folder(temp.path.c_str(), temp.path, "app.test");
  EXPECT_EQ(folder.path, temp.path);
  EXPECT_EQ(folder.error, "");
  EXPECT_FALSE(fs::exists(private_path()));
}

TEST_F(RuntimeFolderTest, FallsBackToAPrivateFolderCreatedWithMode0700) {
  const std::string file = temp.path + "/file";
  std::ofstream(file) << "x";
  const std::string foreign = temp.path + "/foreign";
  fs::create_directory(foreign);
  const bool can_chown = ::chown(foreign.c_str(), 65534, 65534) == 0;
  const std::string missing = temp.path + "/missing";
  const mode_t old_umask = ::umask(0077);
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/dir", file.c_str(), missing.c_str(),
                          can_chown ? foreign.c_str() : nullptr}) {
    fs::remove_all(private_path());
    const RuntimeFolder folder = choose_runtime_folder(xdg, temp.path, "app.test");
    EXPECT_EQ(folder.path, private_path()) << (xdg ? xdg : "(unset)");
    EXPECT_EQ(folder.error, "");
    struct stat info {};
    ASSERT_EQ(::lstat(private_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
  }
  ::umask(old_umask);
}

TEST_F(RuntimeFolderTest, CreatesMode0700EvenUnderAStrictUmask) {
  const mode_t old_umask = ::umask(0777);
  const RuntimeFolder folder = choose_runtime_folder(nullptr, temp.path, "app.test");
  ::umask(old_umask);
  EXPECT_EQ(folder.path, private_path());
  EXPECT_EQ(fs::status(private_path()).permissions(), fs::perms::owner_all);
}

TEST_F(RuntimeFolderTest, ReusesItsOwnPrivateFolder) {
  ASSERT_EQ(::mkdir(private_path().c_str(), 0700), 0);
  std::ofstream(private_path() + "/kept") << "x";
  EXPECT_EQ(choose_runtime_folder(nullptr, temp.path, "app.test").path, private_path());
  EXPECT_TRUE(fs::exists(private_path() + "/kept"));
}

struct Squatter {
  const char* name;
  std::function<bool(const std::string& path, const std::string& temp)> prepare;  // false: cannot set up here
};

class PrivateFolderRefuses : public RuntimeFolderTest, public testing::WithParamInterface<Squatter> {};

TEST_P(PrivateFolderRefuses, WhatIsNotOursAndPrivate) {
  if (!GetParam().prepare(private_path(), temp.path)) GTEST_SKIP() << "needs root to give a folder away";
  const RuntimeFolder folder = choose_runtime_folder(nullptr, temp.path, "app.test");
  EXPECT_EQ(folder.path, "");
  EXPECT_NE(folder.error.find(private_path()), std::string::npos) << folder.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolderRefuses,
    testing::Values(
        Squatter{"readable_by_others",
                 [](const std::string& p, const std::string&) { return ::mkdir(p.c_str(), 0755) == 0 && ::chmod(p.c_str(), 0755) == 0; }},
        Squatter{"symlink_to_a_private_folder",
                 [](const std::string& p, const std::string& t) {
                   return ::mkdir((t + "/real").c_str(), 0700) == 0 && ::symlink((t + "/real").c_str(), p.c_str()) == 0;
                 }},
        Squatter{"regular_file", [](const std::string& p, const std::string&) { return bool(std::ofstream(p) << "x"); }},
        Squatter{"owned_by_another_user",
                 [](const std::string& p, const std::string&) {
                   return ::mkdir(p.c_str(), 0700) == 0 && ::chown(p.c_str(), 65534, 65534) == 0;
                 }}),
    [](const testing::TestParamInfo<Squatter>& info) { return std::string(info.param.name); });

TEST_F(RuntimeFolderTest, ReportsAFolderThatCannotBeCreated) {
  const RuntimeFolder folder = choose_runtime_folder(nullptr, temp.path + "/missing/parent", "app.test");
  EXPECT_EQ(folder.path, "");
  EXPECT_NE(folder.error.find("No such file or directory"), std::string::npos) << folder.error;
}

}  // namespace
}  // namespace oru::instance_guard
