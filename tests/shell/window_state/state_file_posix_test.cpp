// The state file against what else may stand at its path on Linux, and a real kill between
// creating the temporary file and renaming it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "window_state/rules.h"
#include "files/state_file.h"

namespace oru::window_state {
namespace {

const std::string kFileName = ".window-state.json";
// Not empty, so a successful load can be told from the empty map that a failed one gives.
const RecordMap kRecords = {{"main", {1100, 700, 10, 20, 0, 0, false, true, true, false}}};

struct PathCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*make)(const std::filesystem::path& file);
};

// Binding creates the entry in the file system, and closing the descriptor does not remove it, so
// the socket is still at the path when the test reads it.
void make_socket(const std::filesystem::path& file) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most one byte less than the array keeps the last zero from the initialiser, so the
  // path stays terminated.
  std::strncpy(address.sun_path, file.c_str(), sizeof address.sun_path - 1);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
}

TEST(StateFileOnLinux, OnlyARegularFileIsRead) {
  const std::vector<PathCase> cases = {
      // Opening a FIFO for reading waits for a writer: for ever, unless opened without blocking.
      {"a FIFO without a writer", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to a device that never ends", [](const std::filesystem::path& f) {
         std::filesystem::create_symlink("/dev/zero", f);
       }},
      {"a link to a terminal-like device", [](const std::filesystem::path& f) {
         // Reading this device ends at once with no data, so a refusal here has to come from the
         // kind of file, not from endless input.
         std::filesystem::create_symlink("/dev/null", f);
       }},
      {"a socket", make_socket},
      {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempFolder temp;
    const auto file = temp.path / kFileName;
    c.make(file);
    // Checked apart from load_records, which gives an empty map for bad content too and so could
    // not show that the read itself was refused.
    const Result<std::string> read = files::read_state_file(file, kMaxStateFileBytes);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(load_records(file), RecordMap{});
  }
}

TEST(StateFileOnLinux, ALinkToARegularFileIsRead) {
  test_support::TempFolder temp;
  test_support::write_text(temp.path / "elsewhere.json", encode_records(kRecords));
  std::filesystem::create_symlink(temp.path / "elsewhere.json", temp.path / kFileName);
  EXPECT_EQ(load_records(temp.path / kFileName), kRecords);
}

TEST(StateFileOnLinux, AFifoInTheFilesPlaceIsReplacedAtExit) {
  test_support::TempFolder temp;
  ASSERT_EQ(::mkfifo((temp.path / kFileName).c_str(), 0600), 0);
  KeeperState state;
  state.record_map = kRecords;
  ASSERT_TRUE(save_all_records(state, {}, temp.path).ok());
  // symlink_status does not follow links, so the entry itself must now be a regular file. Opening
  // the FIFO for writing would have waited for a reader, while a rename replaces the entry without
  // opening it.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(temp.path / kFileName)));
  EXPECT_EQ(load_records(temp.path / kFileName), kRecords);
}

TEST(StateFileOnLinux, AKillBetweenCreatingAndRenamingLeavesALeftoverThatTheNextStartRemoves) {
  test_support::TempFolder temp;
  const auto target = temp.path / kFileName;
  test_support::write_text(target, encode_records(kRecords));
  const pid_t child = ::fork();
  // SIGKILL cannot be caught, so no destructor or cleanup runs in the child. If staging fails, the
  // child exits with 1 instead, and the parent's WIFSIGNALED check fails rather than letting the
  // test go on without a leftover.
  if (child == 0) {
    // The new content is on the disk under its temporary name; the process dies before the rename.
    if (!files::stage_file(target, "{}").ok()) ::_exit(1);
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::set<std::string> after_kill = test_support::names_in(temp.path);
  // The target and the one staged file.
  ASSERT_EQ(after_kill.size(), 2u);
  EXPECT_EQ(load_records(target), kRecords);  // the old file is whole

  files::remove_leftover_temporaries(temp.path, kFileName);
  EXPECT_EQ(test_support::names_in(temp.path), std::set<std::string>{kFileName});
  EXPECT_EQ(load_records(target), kRecords);
}

}  // namespace
}  // namespace oru::window_state
