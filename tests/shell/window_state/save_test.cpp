/*
 * Exercises saving and loading of window records against real temporary folders. The Save tests
 * fill a KeeperState, sometimes alter the fake window, call save_all_records, then compare the
 * returned status, the text on disk and often the folder listing, which would reveal a stray
 * temporary file. The LoadRecords tests feed files and paths to load_records, where a rejected
 * input shows as an empty map. The remaining tests check which names count as temporary, then
 * stage a file without renaming it and run the cleanup that a later start would do.
 */
#include "window_state/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_window.h"
#include "files/state_file.h"
#include "../support/temp_folder.h"

namespace oru::window_state {
namespace {

using testing::FakeWindow;
using test_support::names_in;
using testing::outcome_text;
using testing::query_error;
using test_support::read_text;
using test_support::TempFolder;
using test_support::write_text;

const std::string kFileName = ".window-state.json";
// Positional order is width, height, x, y, prev_x, prev_y, maximized, visible, decorated,
// fullscreen. Swapping two fields of the same type in WindowRecord would still compile but change
// what this record means.
const WindowRecord kClosedWindow{300, 200, -10, -20, 0, 0, false, false, true, false};

struct Save : ::testing::Test {
  TempFolder temp;
  KeeperState state;
  FakeWindow window;
  // Must stay declared after window, because members are initialised in declaration order. The
  // operations read the fake at call time, so a test may change window after the fixture is built
  // and the save still sees it.
  std::vector<WindowOps> open_windows{window.ops()};
};

TEST_F(Save, WritesEveryRecordInTheFileLayout) {
  // The open window moved without the keeper seeing it; saving refreshes it first.
  window.inner = {1024, 768};
  window.outer = {-4, 25};
  window.decorated = false;
  // "main" starts with default values, so its numbers in the file can come only from the refresh:
  // 1024 by 768 from inner, -4 and 25 from outer. "settings" has no open window and must come out
  // as it was stored.
  state.record_map = {{"main", WindowRecord{}}, {"settings", kClosedWindow}};

  EXPECT_EQ(outcome_text(save_all_records(state, open_windows, temp.path)), "ok");

  // Compared byte for byte, so field order, two-space indents and the missing newline after the
  // last brace are all part of the expected layout.
  EXPECT_EQ(read_text(temp.path / kFileName),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 1024,\n"
            "    \"height\": 768,\n"
            "    \"x\": -4,\n"
            "    \"y\": 25,\n"
            "    \"prev_x\": 0,\n"
            "    \"prev_y\": 0,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": true,\n"
            "    \"decorated\": false,\n"
            "    \"fullscreen\": false\n"
            "  },\n"
            "  \"settings\": {\n"
            "    \"width\": 300,\n"
            "    \"height\": 200,\n"
            "    \"x\": -10,\n"
            "    \"y\": -20,\n"
            "    \"prev_x\": 0,\n"
            "    \"prev_y\": 0,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": false,\n"
            "    \"decorated\": true,\n"
            "    \"fullscreen\": false\n"
            "  }\n"
            "}");
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{kFileName});
}

TEST_F(Save, ReplacesALongerOldFileAndReadsBack) {
  // The old file is 5002 bytes. Writing over it in place without truncating would leave a tail of
  // old bytes behind the new text.
  write_text(temp.path / kFileName, std::string(5000, ' ') + "{}");
  state.record_map = {{"settings", kClosedWindow}};

  EXPECT_EQ(outcome_text(save_all_records(state, {}, temp.path)), "ok");

  EXPECT_EQ(read_text(temp.path / kFileName), encode_records(state.record_map));
  EXPECT_EQ(load_records(temp.path / kFileName), state.record_map);
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{kFileName});
}

// A window is open here, yet the map stays empty: saving writes the records it was given and does
// not create one for the window.
TEST_F(Save, EmptyMapIsWrittenAsBraces) {
  EXPECT_EQ(outcome_text(save_all_records(state, open_windows, temp.path)), "ok");
  EXPECT_EQ(read_text(temp.path / kFileName), "{}");
}

TEST_F(Save, CreatesTheFolderWithItsParents) {
  const auto folder = temp.path / "roaming" / "com.oru.desktop";
  EXPECT_EQ(outcome_text(save_all_records(state, open_windows, folder)), "ok");
  EXPECT_EQ(read_text(folder / kFileName), "{}");
}

TEST_F(Save, FolderUnderARegularFileFailsAndWritesNothing) {
  write_text(temp.path / "blocker", "untouched");
  const Status saved = save_all_records(state, open_windows, temp.path / "blocker" / "config");
  ASSERT_FALSE(saved);
  // Only the prefix is compared, since the text after the colon is the system's own wording.
  EXPECT_TRUE(saved.error().starts_with("не удалось создать папку " + (temp.path / "blocker" / "config").string() + ": "))
      << saved.error();
  EXPECT_EQ(read_text(temp.path / "blocker"), "untouched");
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{"blocker"});
}

// The rename comes after the temporary file has been created, so this failure path has something
// to clean up, and the listing at the end shows that it did.
TEST_F(Save, FailedRenameLeavesTheOldEntryAndNoTemporaryFile) {
  // A folder in the file's place cannot be replaced by a file.
  std::filesystem::create_directory(temp.path / kFileName);
  write_text(temp.path / kFileName / "inside", "kept");
  state.record_map = {{"settings", kClosedWindow}};

  const Status saved = save_all_records(state, {}, temp.path);
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().starts_with("не удалось заменить " + (temp.path / kFileName).string() + ": "))
      << saved.error();
  EXPECT_EQ(read_text(temp.path / kFileName / "inside"), "kept");
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{kFileName});
}

// The refresh has to finish before the target is touched. One failing query aborts the save, and
// its error is returned unchanged.
TEST_F(Save, FailedRefreshWritesNothing) {
  write_text(temp.path / kFileName, "previous");
  state.record_map = {{"main", kClosedWindow}};
  window.failing = {"is_maximized"};

  EXPECT_EQ(outcome_text(save_all_records(state, open_windows, temp.path)), query_error("is_maximized"));
  EXPECT_EQ(read_text(temp.path / kFileName), "previous");
}

TEST_F(Save, OpenWindowsWithoutRecordAreNotAdded) {
  window.label = "popup";
  state.record_map = {{"settings", kClosedWindow}};
  EXPECT_EQ(outcome_text(save_all_records(state, open_windows, temp.path)), "ok");
  EXPECT_EQ(load_records(temp.path / kFileName), state.record_map);
}

struct LoadCase {
  const char* name;
  std::string content;  // written to the file unless the case is about a missing file
  bool accepted;
};

TEST(LoadRecords, AnythingButAGoodFileGivesAnEmptyMap) {
  const RecordMap good = {{"main", kClosedWindow}};
  const std::string text = encode_records(good);
  // Trailing spaces are legal JSON, so the two padded cases differ by one byte of size and nothing
  // else. "malformed" drops the closing brace. "binary" passes its length of 4 explicitly, because
  // the leading zero byte would otherwise end the string at once.
  const std::vector<LoadCase> cases = {
      {"good file", text, true},
      {"good file at the size limit", text + std::string(kMaxStateFileBytes - text.size(), ' '), true},
      {"good file past the size limit", text + std::string(kMaxStateFileBytes - text.size() + 1, ' '), false},
      {"malformed", text.substr(0, text.size() - 1), false},
      {"binary", std::string("\0\x01\xFF\xFE", 4), false},
      {"empty", "", false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    write_text(temp.path / kFileName, c.content);
    // The good map holds one record, so an accepted file cannot be mistaken for a rejected one.
    EXPECT_EQ(load_records(temp.path / kFileName), c.accepted ? good : RecordMap{});
  }
}

TEST(LoadRecords, MissingFileOrAFolderGivesAnEmptyMap) {
  TempFolder temp;
  EXPECT_EQ(load_records(temp.path / kFileName), RecordMap{});
  EXPECT_EQ(load_records(temp.path), RecordMap{});
}

struct NameCase {
  const char* name;
  bool temporary;
};

TEST(TemporaryNames, OnlyTheFileNameADotAndSixLettersOrDigits) {
  // The suffix is judged by bytes. The case ending in \xC3\xA9 has five ASCII characters and one
  // accented letter: six letters to a reader, but seven bytes, and the last two are not ASCII.
  const std::vector<NameCase> cases = {
      {".window-state.json.a1B2c3", true},
      {".window-state.json.XXXXXX", true},
      {".window-state.json.000000", true},
      {".window-state.json", false},
      {".window-state.json.", false},
      {".window-state.json.a1B2c", false},
      {".window-state.json.a1B2c3d", false},
      {".window-state.json.a1-2c3", false},
      {".window-state.json.a1B2c\xC3\xA9", false},
      {".window-state.json.1234.tmp", false},
      {".window-state.jsonxa1B2c3", false},
      {"other.json.a1B2c3", false},
      {"x.window-state.json.a1B2c3", false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files::is_temporary_name(c.name, kFileName), c.temporary);
  }
}

TEST(LeftoverTemporaries, AStagedFileNeverRenamedIsRemovedAtTheNextStartAndNothingElse) {
  TempFolder temp;
  const auto target = temp.path / kFileName;
  write_text(target, "{}");
  // The state of the folder after a run that was killed between creating and renaming its file.
  const Result<files::StagedFile> staged = files::stage_file(target, encode_records({{"main", kClosedWindow}}));
  ASSERT_TRUE(staged.ok()) << staged.error();
  const std::string leftover = staged->temporary.filename().string();
  // Ties the names stage_file produces to the rule the cleanup uses. If the two drifted apart,
  // leftovers would pile up unnoticed.
  EXPECT_TRUE(files::is_temporary_name(leftover, kFileName)) << leftover;
  // What is not a leftover of ours: other names, and things other than regular files.
  for (const char* name : {".window-state.json.bak", ".window-state.json.1234567", "notes.txt.a1B2c3"}) {
    write_text(temp.path / name, "kept");
  }
  // "folder" has six letters, so this name passes the temporary-name rule. It survives because it
  // is a directory.
  std::filesystem::create_directory(temp.path / ".window-state.json.folder");
  // Six entries: the target, the staged file, three lookalikes and the folder. The cleanup must
  // bring this down to five.
  EXPECT_EQ(names_in(temp.path).size(), 6u);

  files::remove_leftover_temporaries(temp.path, kFileName);

  EXPECT_EQ(names_in(temp.path), (std::set<std::string>{kFileName, ".window-state.json.bak", ".window-state.json.1234567",
                                                        "notes.txt.a1B2c3", ".window-state.json.folder"}));
  EXPECT_EQ(read_text(target), "{}");
}

TEST(LeftoverTemporaries, AMissingFolderIsNoError) {
  TempFolder temp;
  files::remove_leftover_temporaries(temp.path / "missing", kFileName);
  // The missing folder must not be created as a side effect either.
  EXPECT_TRUE(names_in(temp.path).empty());
}

}  // namespace
}  // namespace oru::window_state
