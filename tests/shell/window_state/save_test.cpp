#include "window_state/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_window.h"
#include "temp_folder.h"

namespace oru::window_state {
namespace {

using testing::FakeWindow;
using testing::names_in;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

const std::string FILE_NAME = ".window-state.json";
const WindowRecord CLOSED_WINDOW{300, 200, -10, -20, 0, 0, false, false, true, false};

struct Save : ::testing::Test {
  TempFolder temp;
  KeeperState state;
  FakeWindow window;
  std::vector<WindowOps> open_windows{window.ops()};
};

TEST_F(Save, WritesEveryRecordInTheFileLayout) {
  // The open window moved without the keeper seeing it; saving refreshes it first.
  window.inner = {1024, 768};
  window.outer = {-4, 25};
  window.decorated = false;
  state.record_map = {{"main", WindowRecord{}}, {"settings", CLOSED_WINDOW}};

  EXPECT_EQ(save_all_records(state, open_windows, temp.path), SaveOutcome::saved);

  EXPECT_EQ(read_text(temp.path / FILE_NAME),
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
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{FILE_NAME});
}

TEST_F(Save, ReplacesALongerOldFileAndReadsBack) {
  write_text(temp.path / FILE_NAME, std::string(5000, ' ') + "{}");
  state.record_map = {{"settings", CLOSED_WINDOW}};

  EXPECT_EQ(save_all_records(state, {}, temp.path), SaveOutcome::saved);

  EXPECT_EQ(read_text(temp.path / FILE_NAME), encode_records(state.record_map));
  EXPECT_EQ(load_records(temp.path / FILE_NAME), state.record_map);
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{FILE_NAME});
}

TEST_F(Save, EmptyMapIsWrittenAsBraces) {
  EXPECT_EQ(save_all_records(state, open_windows, temp.path), SaveOutcome::saved);
  EXPECT_EQ(read_text(temp.path / FILE_NAME), "{}");
}

TEST_F(Save, CreatesTheFolderWithItsParents) {
  const auto folder = temp.path / "roaming" / "com.oru.desktop";
  EXPECT_EQ(save_all_records(state, open_windows, folder), SaveOutcome::saved);
  EXPECT_EQ(read_text(folder / FILE_NAME), "{}");
}

TEST_F(Save, FolderUnderARegularFileFailsAndWritesNothing) {
  write_text(temp.path / "blocker", "untouched");
  EXPECT_EQ(save_all_records(state, open_windows, temp.path / "blocker" / "config"),
            SaveOutcome::folder_not_created);
  EXPECT_EQ(read_text(temp.path / "blocker"), "untouched");
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{"blocker"});
}

TEST_F(Save, FailedRenameLeavesTheOldEntryAndNoTemporaryFile) {
  // A folder in the file's place cannot be replaced by a file.
  std::filesystem::create_directory(temp.path / FILE_NAME);
  write_text(temp.path / FILE_NAME / "inside", "kept");
  state.record_map = {{"settings", CLOSED_WINDOW}};

  EXPECT_EQ(save_all_records(state, {}, temp.path), SaveOutcome::write_failed);
  EXPECT_EQ(read_text(temp.path / FILE_NAME / "inside"), "kept");
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{FILE_NAME});
}

TEST_F(Save, FailedRefreshWritesNothing) {
  write_text(temp.path / FILE_NAME, "previous");
  state.record_map = {{"main", CLOSED_WINDOW}};
  window.failing = {"is_maximized"};

  EXPECT_EQ(save_all_records(state, open_windows, temp.path), SaveOutcome::query_failed);
  EXPECT_EQ(read_text(temp.path / FILE_NAME), "previous");
}

TEST_F(Save, OpenWindowsWithoutRecordAreNotAdded) {
  window.label = "popup";
  state.record_map = {{"settings", CLOSED_WINDOW}};
  EXPECT_EQ(save_all_records(state, open_windows, temp.path), SaveOutcome::saved);
  EXPECT_EQ(load_records(temp.path / FILE_NAME), state.record_map);
}

struct LoadCase {
  const char* name;
  std::string content;  // written to the file unless the case is about a missing file
  bool accepted;
};

TEST(LoadRecords, AnythingButAGoodFileGivesAnEmptyMap) {
  const RecordMap good = {{"main", CLOSED_WINDOW}};
  const std::string text = encode_records(good);
  const std::vector<LoadCase> cases = {
      {"good file", text, true},
      {"good file at the size limit", text + std::string(MAX_STATE_FILE_BYTES - text.size(), ' '), true},
      {"good file past the size limit", text + std::string(MAX_STATE_FILE_BYTES - text.size() + 1, ' '), false},
      {"malformed", text.substr(0, text.size() - 1), false},
      {"binary", std::string("\0\x01\xFF\xFE", 4), false},
      {"empty", "", false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    write_text(temp.path / FILE_NAME, c.content);
    EXPECT_EQ(load_records(temp.path / FILE_NAME), c.accepted ? good : RecordMap{});
  }
}

TEST(LoadRecords, MissingFileOrAFolderGivesAnEmptyMap) {
  TempFolder temp;
  EXPECT_EQ(load_records(temp.path / FILE_NAME), RecordMap{});
  EXPECT_EQ(load_records(temp.path), RecordMap{});
}

}  // namespace
}  // namespace oru::window_state
