// A write that fails halfway, forced through the file-size limit (permissions do not stop root).
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "fake_window.h"
#include "../support/temp_folder.h"
#include "window_state/rules.h"

namespace oru::window_state {
namespace {

// While it lives, no file of this process may grow past `bytes`; writes beyond fail with EFBIG.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
    saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  rlimit saved{};
  void (*saved_handler)(int) = nullptr;
};

TEST(SaveFailure, WriteFailingHalfwayKeepsTheOldFile) {
  test_support::TempFolder temp;
  const auto file = temp.path / ".window-state.json";
  const RecordMap old_records = {{"main", {1280, 800, 10, 20, 0, 0, false, true, true, false}}};
  const std::string old_text = encode_records(old_records);
  test_support::write_text(file, old_text);

  KeeperState state;
  state.record_map = {{"main", {1920, 1000, 0, 0, 0, 0, true, true, true, false}},
                      {"settings", {}}};
  Status outcome;
  {
    const FileSizeLimit limit(64);
    outcome = save_all_records(state, {}, temp.path);
  }
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().find("File too large"), std::string::npos) << outcome.error();
  EXPECT_EQ(test_support::read_text(file), old_text);
  EXPECT_EQ(load_records(file), old_records);
  EXPECT_EQ(test_support::names_in(temp.path), std::set<std::string>{".window-state.json"});
}

}  // namespace
}  // namespace oru::window_state
