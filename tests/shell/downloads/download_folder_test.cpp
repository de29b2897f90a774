/*
 * Tests how the XDG download folder is chosen, with the environment value, home and file text
 * passed in as plain values, so no real environment or file is read. An absolute environment value
 * comes first, then the entry in the user directories file, then Downloads under an absolute home,
 * and otherwise there is no folder. Separate tables cover the parsing of the entry and the
 * location of the file.
 */
#include <gtest/gtest.h>

#include "downloads/download_folder.h"

namespace oru::downloads {
namespace {

using Path = std::optional<std::filesystem::path>;

struct FolderCase {
  std::string what;
  // Filled by position: the environment's folder first, the home second and the file's text last,
  // where nullopt means no file. The third value is empty in every row.
  XdgFolderSources sources;
  Path folder;
};

class ChooseDownloadFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ChooseDownloadFolder, Chooses) { EXPECT_EQ(choose_xdg_download_folder(GetParam().sources), GetParam().folder); }

// The wanted entry comes after a comment and another directory's entry, and its folder name is not
// ASCII.
const std::string kUserDirs = "# written by xdg-user-dirs-update\n"
                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                              "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n";

INSTANTIATE_TEST_SUITE_P(Table, ChooseDownloadFolder, ::testing::Values(
    FolderCase{"environment first", {"/data/dl", "/home/p", "", kUserDirs}, "/data/dl"},
    FolderCase{"relative environment ignored", {"dl", "/home/p", "", kUserDirs}, "/home/p/Загрузки"},
    FolderCase{"the file's entry", {"", "/home/p", "", kUserDirs}, "/home/p/Загрузки"},
    FolderCase{"no file", {"", "/home/p", "", std::nullopt}, "/home/p/Downloads"},
    FolderCase{"file without the entry", {"", "/home/p", "", "XDG_MUSIC_DIR=\"$HOME/Music\"\n"}, "/home/p/Downloads"},
    FolderCase{"no home", {"", "", "", std::nullopt}, std::nullopt},
    FolderCase{"relative home", {"", "home", "", std::nullopt}, std::nullopt},
    FolderCase{"no home, absolute entry", {"", "", "", "XDG_DOWNLOAD_DIR=\"/srv/dl\"\n"}, "/srv/dl"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "the file's entry"
      // becomes "the_file_s_entry". Two labels must not become the same name.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

struct EntryCase {
  std::string text;
  Path entry;
};

class UserDirsEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(UserDirsEntry, ReadsTheFreedesktopForm) {
  EXPECT_EQ(user_dirs_entry(GetParam().text, "XDG_DOWNLOAD_DIR", "/home/p"), GetParam().entry);
}

// The last usable entry wins: "two" replaces "one", but a later relative value leaves "one" in
// place. $HOME counts only as a whole word at the start, so $HOMEX is refused, and backslash
// escapes are resolved inside the quotes. "$HOME/" must give "/home/p" without the slash, since
// the two paths compare unequal.
INSTANTIATE_TEST_SUITE_P(Table, UserDirsEntry, ::testing::Values(
    EntryCase{"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", "/home/p/Downloads"},
    EntryCase{"  XDG_DOWNLOAD_DIR = \"$HOME/Downloads\"\n", "/home/p/Downloads"},
    EntryCase{"XDG_DOWNLOAD_DIR=\"/mnt/big disk/dl\"\n", "/mnt/big disk/dl"},
    EntryCase{"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/p"},
    EntryCase{"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/p"},
    EntryCase{"XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\" \\\\ \\$c\"\n", "/home/p/a \"b\" \\ $c"},
    EntryCase{"XDG_DOWNLOAD_DIR=\"$HOME/one\"\nXDG_DOWNLOAD_DIR=\"$HOME/two\"\n", "/home/p/two"},
    EntryCase{"XDG_DOWNLOAD_DIR=\"$HOME/one\"\nXDG_DOWNLOAD_DIR=\"relative\"\n", "/home/p/one"},
    EntryCase{"# XDG_DOWNLOAD_DIR=\"/commented\"\n", std::nullopt},
    EntryCase{"XDG_DOWNLOAD_DIRS=\"/other\"\n", std::nullopt},
    EntryCase{"XDG_DOWNLOAD_DIR=$HOME/unquoted\n", std::nullopt},
    EntryCase{"XDG_DOWNLOAD_DIR=\"$HOME/unterminated\n", std::nullopt},
    EntryCase{"XDG_DOWNLOAD_DIR=\"$HOMEX/y\"\n", std::nullopt},
    EntryCase{"XDG_DOWNLOAD_DIR=\"~/dl\"\n", std::nullopt},
    EntryCase{"", std::nullopt},
    EntryCase{"XDG_DOWNLOAD_DIR=\"/crlf\"\r\n", "/crlf"}));

TEST(UserDirsFile, FollowsTheConfigurationHome) {
  EXPECT_EQ(user_dirs_file("/cfg", "/home/p"), Path("/cfg/user-dirs.dirs"));
  EXPECT_EQ(user_dirs_file("", "/home/p"), Path("/home/p/.config/user-dirs.dirs"));
  // A relative configuration home is treated like an empty one, and .config under the home is
  // used.
  EXPECT_EQ(user_dirs_file("relative", "/home/p"), Path("/home/p/.config/user-dirs.dirs"));
  // With neither directory there is nothing to build a path on.
  EXPECT_EQ(user_dirs_file("", ""), std::nullopt);
}

}  // namespace
}  // namespace oru::downloads
