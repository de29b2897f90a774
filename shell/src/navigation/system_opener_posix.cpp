// On Linux desktops xdg-open finds the default handler for a scheme.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "navigation/system_opener.h"

extern char** environ;

namespace oru::navigation {

// Linux takes at most MAX_ARG_STRLEN (32 pages of 4 KiB) bytes per argument, its
// terminating NUL included.
const std::size_t kLongestHandOver = 32 * 4096 - 1;

namespace {

// The program adds its own engine's switches to this variable; the handlers, a browser on the
// same engine among them, get it as the session set it. Taken before main, while no thread
// runs and before the program changes it: its "NAME=value" entry, or none.
constexpr std::string_view kEngineSwitchesEntry = "QTWEBENGINE_CHROMIUM_FLAGS=";
const std::optional<std::string> session_engine_switches = [] {
  const std::string name(kEngineSwitchesEntry.substr(0, kEngineSwitchesEntry.size() - 1));
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(std::string(kEngineSwitchesEntry) + value) : std::nullopt;
}();

// The program's environment with the engine's switches as the session set them, pointing into
// both. The environment is only read here: setenv while the engine's threads run would race
// their getenv.
std::vector<char*> handler_environment() {
  std::vector<char*> entries;
  for (char** entry = environ; *entry; ++entry)
    if (!std::string_view(*entry).starts_with(kEngineSwitchesEntry)) entries.push_back(*entry);
  if (session_engine_switches) entries.push_back(const_cast<char*>(session_engine_switches->c_str()));
  entries.push_back(nullptr);
  return entries;
}

// xdg-open's documented exit statuses.
std::string xdg_open_status_text(int status) {
  switch (status) {
    case 1: return "xdg-open: ошибка в командной строке (код 1)";
    case 2: return "xdg-open: адрес не найден (код 2)";
    case 3: return "xdg-open: не найдена программа для этого адреса (код 3)";
    case 4: return "xdg-open: действие не удалось (код 4)";
    default: return "xdg-open завершился с кодом " + std::to_string(status);
  }
}
}  // namespace

Status open_with_default_handler(const std::string& address) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The handler's own chatter stays out of our diagnostics.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The address is one argument of the vector: no shell ever reads it.
  char program[] = "xdg-open";
  std::string argument = address;
  char* argv[] = {program, argument.data(), nullptr};
  // The engine ignores SIGPIPE and some of its threads block signals; the handler and
  // the programs it starts get the ordinary dispositions and no blocked signals.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> environment = handler_environment();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, &actions, &attributes, argv, environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return error(std::string("не запустить xdg-open: ") + std::strerror(rc));

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return error(std::string("xdg-open: ") + std::strerror(errno));
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return success();
    return error(xdg_open_status_text(WEXITSTATUS(status)));
  }
  if (WIFSIGNALED(status)) return error("xdg-open прерван сигналом " + std::to_string(WTERMSIG(status)));
  return error("xdg-open завершился неизвестным образом");
}

}  // namespace oru::navigation
