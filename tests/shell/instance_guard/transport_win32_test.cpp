// The Windows guard inside one process: the message window's shape and
// procedure, a later start on the same thread (SendMessageTimeoutW to a window
// of the calling thread runs its procedure directly), the unguarded case and
// release. The two-process exchange is in scripts/test-win32.sh.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instance_guard/transport.h"
#include "probe_output.h"

namespace oru::instance_guard {
namespace {

using namespace std::string_literals;

// Each test has its own identifier: the mutex that an unguarded start opens
// stays open, and a window class stays registered, for the rest of the process.
struct Names {
  // Must stay the first member: members are initialised in the order of declaration, and the other
  // names are built from this one.
  std::string identifier;
  std::wstring lock, window_class, window;
  explicit Names(const std::string& id)
      : identifier("com.oru.test." + id),
        lock(wide(identifier + "-sim")),
        window_class(wide(identifier + "-sic")),
        window(wide(identifier + "-siw")) {}
  // Widens byte by byte, which is right for ASCII only; the identifiers in these tests keep to
  // that.
  static std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
  HWND find_window() const { return ::FindWindowW(window_class.c_str(), window.c_str()); }
  // A named mutex exists as long as some handle to it is open, so the handle opened for the check
  // is closed at once and does not keep it alive.
  bool lock_exists() const {
    const HANDLE opened = ::OpenMutexW(SYNCHRONIZE, FALSE, lock.c_str());
    if (opened != nullptr) ::CloseHandle(opened);
    return opened != nullptr;
  }
};

// Collects deliveries through a callback that holds a pointer to this object, so no message may
// reach the guard once the recorder is gone. It also checks that the token is empty.
struct Recorder {
  std::vector<ForwardedStart> starts;
  DeliverFn deliver() {
    return [this](ForwardedStart start, std::string token) {
      EXPECT_EQ(token, "");
      starts.push_back(std::move(start));
    };
  }
};

TEST(Win32Guard, FirstInstanceOwnsTheLockAndAHiddenMessageWindow) {
  const Names names("shape");
  auto first = guard_start(names.identifier, {});
  ASSERT_EQ(outcome_name(first), "first");
  EXPECT_TRUE(names.lock_exists());

  const HWND window = names.find_window();
  ASSERT_NE(window, nullptr);
  // The system adds WS_CLIPSIBLINGS to every top-level window.
  EXPECT_EQ(::GetWindowLongPtrW(window, GWL_STYLE) & ~LONG_PTR{WS_CLIPSIBLINGS}, LONG_PTR{WS_POPUP | WS_VISIBLE});
  // Only these bits are checked; the system may set others.
  const LONG_PTR wanted_ex = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
  EXPECT_EQ(::GetWindowLongPtrW(window, GWL_EXSTYLE) & wanted_ex, wanted_ex);
  // The parent of a top-level window is the desktop; a message-only window would have a different
  // one.
  EXPECT_EQ(::GetAncestor(window, GA_PARENT), ::GetDesktopWindow());
  EXPECT_EQ(::GetMenu(window), nullptr);
  // Created at (0, 0) with size 0 x 0; the system raises the size to a captioned window's minimum.
  RECT rect{1, 1, 1, 1};
  ASSERT_TRUE(::GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  EXPECT_EQ(owner, ::GetCurrentProcessId());

  WNDCLASSEXW window_class{};
  // GetClassInfoExW expects the structure's size to be filled in before the call.
  window_class.cbSize = sizeof window_class;
  ASSERT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), names.window_class.c_str(), &window_class));
  EXPECT_EQ(window_class.style, 0u);
  EXPECT_EQ(window_class.hIcon, nullptr);
  EXPECT_EQ(window_class.hCursor, nullptr);
  EXPECT_EQ(window_class.hbrBackground, nullptr);
  EXPECT_EQ(window_class.lpszMenuName, nullptr);
}

// The size is kept apart from the data so that a case can announce fewer bytes than the buffer
// holds, or some bytes with a null pointer. Without a delivered value the message is answered but
// not passed on.
struct CopyDataCase {
  const char* name;
  ULONG_PTR tag;
  std::optional<std::string> data;  // nullopt: lpData is null
  DWORD size;
  std::optional<ForwardedStart> delivered;
};

class Win32WindowProcedure : public testing::TestWithParam<CopyDataCase> {};

TEST_P(Win32WindowProcedure, AnswersOneAndDeliversAcceptedTags) {
  const CopyDataCase& c = GetParam();
  // The case name makes the identifier unique, so no case meets the window class or mutex of
  // another.
  const Names names(std::string("procedure.") + c.name);
  auto first = guard_start(names.identifier, {});
  ASSERT_EQ(outcome_name(first), "first");
  Recorder recorder;
  EXPECT_TRUE(guard_listen(*first->guard, recorder.deliver()).ok());

  // A copy, because lpData points to non-const data.
  std::string buffer = c.data.value_or("");
  COPYDATASTRUCT request{c.tag, c.size, c.data ? buffer.data() : nullptr};
  // The window belongs to this thread, so its procedure has run by the time the call returns and
  // the recorder can be read at once. The answer is 1 even for a tag that is not delivered.
  EXPECT_EQ(::SendMessageW(names.find_window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request)), 1);
  std::vector<ForwardedStart> expected;
  if (c.delivered) expected.push_back(*c.delivered);
  EXPECT_EQ(recorder.starts, expected);
}

const std::string kDirProgArg = "C:\\dir\0C:\\prog.exe\0arg"s;
// 6 + 1 + 11 + 1 + 3 = 22 bytes, with the two zero bytes between the parts counted.
const DWORD kWhole = static_cast<DWORD>(kDirProgArg.size());

// A size of 18 = 6 + 1 + 11 ends right after prog.exe, so "arg" must not appear. The legacy text
// of 11 bytes stops at the zero byte after "a", and "b" is lost. A null pointer gives an empty
// start despite its size of 5. The byte FF becomes U+FFFD, which is EF BF BD in UTF-8. The last
// tag equals kForwardTag in its low 32 bits, so a comparison cut to 32 bits would wrongly accept
// it; it needs a 64-bit ULONG_PTR.
INSTANTIATE_TEST_SUITE_P(
    Cases, Win32WindowProcedure,
    testing::Values(
        CopyDataCase{"current", kForwardTag, kDirProgArg, kWhole, ForwardedStart{"C:\\dir", {"C:\\prog.exe", "arg"}}},
        CopyDataCase{"only_cbData_bytes", kForwardTag, kDirProgArg, 18, ForwardedStart{"C:\\dir", {"C:\\prog.exe"}}},
        CopyDataCase{"legacy", kLegacyForwardTag, "C:\\dir|C:\\prog.exe|arg", 22,
                     ForwardedStart{"C:\\dir", {"C:\\prog.exe", "arg"}}},
        CopyDataCase{"legacy_up_to_first_nul", kLegacyForwardTag, "C:\\dir|a\0|b"s, 11, ForwardedStart{"C:\\dir", {"a"}}},
        CopyDataCase{"null_data", kForwardTag, std::nullopt, 5, ForwardedStart{"", {}}},
        CopyDataCase{"legacy_null_data", kLegacyForwardTag, std::nullopt, 5, ForwardedStart{"", {}}},
        CopyDataCase{"empty", kForwardTag, "", 0, ForwardedStart{"", {}}},
        CopyDataCase{"invalid_utf8", kForwardTag, "\xFF\0a"s, 3, ForwardedStart{"\xEF\xBF\xBD", {"a"}}},
        CopyDataCase{"unknown_tag", 7, kDirProgArg, kWhole, std::nullopt},
        CopyDataCase{"tag_beyond_32_bits", (ULONG_PTR{1} << 32) + kForwardTag, kDirProgArg, kWhole, std::nullopt}),
    [](const testing::TestParamInfo<CopyDataCase>& info) { return std::string(info.param.name); });

TEST(Win32Guard, LaterStartHandsItsRequestToTheWindowAndEnds) {
  const Names names("later");
  auto first = guard_start(names.identifier, {});
  ASSERT_EQ(outcome_name(first), "first");
  Recorder recorder;
  guard_listen(*first->guard, recorder.deliver());

  const std::string payload = build_forward_payload("C:\\Пути", {"C:\\prog.exe", "Привет", ""});
  EXPECT_EQ(outcome_name(guard_start(names.identifier, {kForwardTag, payload, ""})), "forwarded");
  EXPECT_EQ(outcome_name(guard_start(names.identifier, {kLegacyForwardTag, "C:\\d|p.exe", ""})), "forwarded");
  // Both formats end in the same structure: the legacy text is split at "|" into the directory and
  // one argument, while the current one keeps the empty last argument.
  const std::vector<ForwardedStart> expected{{"C:\\Пути", {"C:\\prog.exe", "Привет", ""}}, {"C:\\d", {"p.exe"}}};
  EXPECT_EQ(recorder.starts, expected);
  EXPECT_TRUE(names.lock_exists());  // the later start neither took nor removed the lock
}

TEST(Win32Guard, LockWithoutWindowRunsUnguardedAndKeepsItsHandle) {
  const Names names("unguarded");
  // The test holds the mutex but makes no window, so the start finds an instance to yield to and
  // nothing to send its request to.
  const HANDLE held = ::CreateMutexW(nullptr, TRUE, names.lock.c_str());
  ASSERT_NE(held, nullptr);
  const Result<GuardOutcome> started = guard_start(names.identifier, {kForwardTag, "C:\\", ""});
  ASSERT_EQ(outcome_name(started), "unguarded");
  // An unguarded start succeeds but has no handle to listen on, so callers have to check for null.
  EXPECT_EQ(started->guard, nullptr);
  EXPECT_EQ(names.find_window(), nullptr);
  ::ReleaseMutex(held);
  ::CloseHandle(held);
  EXPECT_TRUE(names.lock_exists());  // still open through the unguarded start's handle
}

TEST(Win32Guard, ReleaseFreesTheLockTheWindowAndTheCallback) {
  const Names names("release");
  auto first = guard_start(names.identifier, {});
  ASSERT_EQ(outcome_name(first), "first");
  // Counts the copies of the callback: one reference here and one in the stored lambda make 2, and
  // falling back to 1 shows that releasing the guard destroyed the lambda.
  const auto held_by_callback = std::make_shared<int>(0);
  guard_listen(*first->guard, [held_by_callback](ForwardedStart, std::string) {});
  EXPECT_EQ(held_by_callback.use_count(), 2);

  first->guard.reset();
  EXPECT_EQ(names.find_window(), nullptr);
  EXPECT_FALSE(names.lock_exists());
  EXPECT_EQ(held_by_callback.use_count(), 1);
}

}  // namespace
}  // namespace oru::instance_guard
