// A separate process for the Windows guard's two-process tests.
//   probe first <identifier> <requests> [busy_ms]  take the guard, print "ready", optionally stay busy
//       (not pumping messages) for busy_ms, print each request as "cwd=", "arg=" lines and "end", and
//       release after <requests> requests ("released")
//   probe later <identifier> [args...]             start as the program does; print the outcome
//   probe later-legacy <identifier> <payload>      send <payload> under the legacy tag; print the outcome
//   probe hold-lock <identifier> <ms>              own the lock without a window for <ms>
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "instance_guard/transport.h"
#include "probe_output.h"
#include "text/utf8.h"

using namespace oru::instance_guard;

namespace {

std::vector<std::string> own_arguments() {
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      const std::wstring_view arg = argv[i];
      args.push_back(oru::text::utf16_to_utf8(std::u16string(arg.begin(), arg.end())));
    }
    ::LocalFree(argv);
  }
  return args;
}

int serve_as_first(const std::string& identifier, int requests, DWORD busy_ms) {
  oru::Result<GuardOutcome> started = guard_start(identifier, {});
  if (!started || started->role != GuardRole::First) {
    say(outcome_name(started));
    return 3;
  }
  int received = 0;
  guard_listen(*started->guard, [&](ForwardedStart start, std::string) {
    say("cwd=" + start.working_directory);
    for (const std::string& arg : start.arguments) say("arg=" + arg);
    say("end");
    if (++received == requests) ::PostQuitMessage(0);
  });
  say("ready");
  ::Sleep(busy_ms);
  ::SetTimer(nullptr, 0, 60000, nullptr);  // never outlive a test that forgot it
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.hwnd == nullptr) {
      say("timed out");
      break;
    }
    ::DispatchMessageW(&message);
  }
  started->guard.reset();
  say("released");
  return 0;
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  const std::vector<std::string> args = own_arguments();
  if (args.size() < 3) return 2;
  const std::string& mode = args[1];
  const std::string& identifier = args[2];
  if (mode == "first" && args.size() >= 4) {
    return serve_as_first(identifier, std::stoi(args[3]), args.size() >= 5 ? std::stoul(args[4]) : 0);
  }
  if (mode == "later" || (mode == "later-legacy" && args.size() == 4)) {
    const StartInfo start = mode == "later" ? current_start_info(0, nullptr) : StartInfo{kLegacyForwardTag, args[3], ""};
    say(outcome_name(guard_start(identifier, start)));
    return 0;
  }
  if (mode == "hold-lock" && args.size() == 4) {
    const std::wstring lock_name(identifier.begin(), identifier.end());
    if (::CreateMutexW(nullptr, TRUE, (lock_name + L"-sim").c_str()) == nullptr) return 3;
    say("ready");
    ::Sleep(std::stoul(args[3]));
    return 0;
  }
  return 2;
}
