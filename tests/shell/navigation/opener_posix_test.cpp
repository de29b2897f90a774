// The hand-over to xdg-open, with a stand-in xdg-open alone on PATH.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "../support/temp_folder.h"
#include "navigation/system_opener.h"

namespace oru::navigation {
namespace {

namespace fs = std::filesystem;

class SystemOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    setenv("PATH", folder_.c_str(), 1);
    setenv("ORU_TEST_OPENER_ARGS", (folder_ / "args").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    unsetenv("ORU_TEST_OPENER_ARGS");
  }

  // An xdg-open whose body is the given shell text; it runs with only the
  // shell's built-ins at hand.
  void install_xdg_open(const std::string& body, mode_t mode = 0755) {
    const fs::path file = folder_ / "xdg-open";
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    chmod(file.c_str(), mode);
  }

  // The arguments the stand-in was given: their count, then one a line.
  std::string recorded_arguments() const {
    return test_support::read_text(folder_ / "args");
  }

  test_support::TempFolder temp_;
  const fs::path folder_ = temp_.path;
  std::string saved_path_;
};

constexpr const char* kRecordAndExit = R"(printf '%s\n' "$#" "$@" > "$ORU_TEST_OPENER_ARGS"; exit)";

TEST_F(SystemOpener, HandsTheAddressOverAsOneArgumentNeverAsShellText) {
  install_xdg_open(std::string(kRecordAndExit) + " 0");
  const std::string address = "https://ludora.example/?q=$(touch pwned)&r=`touch pwned`;touch pwned|x 'y\"";

  const Status opened = open_with_default_handler(address);

  EXPECT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(recorded_arguments(), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists(folder_ / "pwned"));
}

// The engine ignores SIGPIPE and blocks signals in some threads; none of that may
// reach the programs that the handler starts.
TEST_F(SystemOpener, StartsTheHandlerWithOrdinarySignals) {
  install_xdg_open(R"(while read -r key value; do
  case $key in SigIgn:|SigBlk:) printf '%s %s\n' "$key" "$value";; esac
done < /proc/$$/status > "$ORU_TEST_OPENER_ARGS")");
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGPIPE, &ignore, &before);
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);

  const Status opened = open_with_default_handler("https://ludora.example/");

  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGPIPE, &before, nullptr);
  EXPECT_TRUE(opened.ok()) << opened.error();
  std::istringstream status(recorded_arguments());
  std::string key, value;
  std::map<std::string, std::uint64_t> masks;
  while (status >> key >> value) masks[key] = std::stoull(value, nullptr, 16);
  ASSERT_EQ(masks.size(), 2u) << recorded_arguments();
  EXPECT_EQ(masks["SigBlk:"], 0u);
  // Signals 1 to 31; glibc itself leaves its two internal real-time signals ignored.
  EXPECT_EQ(masks["SigIgn:"] & 0x7fffffffu, 0u);
}

// What the session gave this test program, taken before main as the opener takes it.
const std::optional<std::string> session_engine_switches = [] {
  const char* value = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  return value ? std::optional<std::string>(value) : std::nullopt;
}();

// The switches the program adds for its own engine stay out of the handler's environment;
// the rest of it, the stand-in's own variable among it, reaches the handler.
TEST_F(SystemOpener, StartsTheHandlerWithTheEngineSwitchesTheSessionSet) {
  install_xdg_open(R"(printf '%s' "${QTWEBENGINE_CHROMIUM_FLAGS-unset}" > "$ORU_TEST_OPENER_ARGS")");
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-background-timer-throttling", 1);

  const Status opened = open_with_default_handler("https://ludora.example/");

  if (session_engine_switches)
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", session_engine_switches->c_str(), 1);
  else
    unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  EXPECT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(recorded_arguments(), session_engine_switches.value_or("unset"));
}

struct Failure {
  std::string body;
  std::string reason;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.reason; }

class SystemOpenerFailure : public SystemOpener, public ::testing::WithParamInterface<Failure> {};

// The reason a failed hand-over gives, or "" when it succeeded.
std::string failure_reason(const std::string& address) {
  const Status opened = open_with_default_handler(address);
  return opened ? "" : opened.error();
}

// Each failure of xdg-open comes back as a reason a person can read.
TEST_P(SystemOpenerFailure, GivesAReadableReason) {
  install_xdg_open(GetParam().body);
  EXPECT_EQ(failure_reason("mailto:team@ludora.example"), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    ExitStatuses, SystemOpenerFailure,
    ::testing::Values(Failure{std::string(kRecordAndExit) + " 1", "xdg-open: ошибка в командной строке (код 1)"},
                      Failure{std::string(kRecordAndExit) + " 2", "xdg-open: адрес не найден (код 2)"},
                      Failure{std::string(kRecordAndExit) + " 3",
                              "xdg-open: не найдена программа для этого адреса (код 3)"},
                      Failure{std::string(kRecordAndExit) + " 4", "xdg-open: действие не удалось (код 4)"},
                      Failure{std::string(kRecordAndExit) + " 77", "xdg-open завершился с кодом 77"},
                      Failure{"kill -KILL $$", "xdg-open прерван сигналом 9"}));

TEST_F(SystemOpener, MissingXdgOpenIsAReadableReason) {
  EXPECT_EQ(failure_reason("https://ludora.example/"), "не запустить xdg-open: " + std::string(std::strerror(ENOENT)));
}

TEST_F(SystemOpener, UnrunnableXdgOpenIsAReadableReason) {
  install_xdg_open("exit 0", 0644);
  EXPECT_EQ(failure_reason("https://ludora.example/"), "не запустить xdg-open: " + std::string(std::strerror(EACCES)));
}

// The limit that the opener checks before it starts anything is the system's own: the
// longest address reaches xdg-open whole, one byte more and the system refuses to start it.
TEST_F(SystemOpener, TheLongestAddressIsTheSystemsArgumentLimit) {
  install_xdg_open(R"(printf '%s' "$1" > "$ORU_TEST_OPENER_ARGS"; exit 0)");
  const std::string prefix = "https://ludora.example/?q=";
  const std::string longest = prefix + std::string(kLongestHandOver - prefix.size(), 'a');

  EXPECT_EQ(failure_reason(longest), "");
  EXPECT_EQ(recorded_arguments(), longest);
  EXPECT_EQ(failure_reason(longest + "a"), "не запустить xdg-open: " + std::string(std::strerror(E2BIG)));
}

}  // namespace
}  // namespace oru::navigation
