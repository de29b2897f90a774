// The guard on Windows: a named mutex marks the first instance of the logon
// session, and a hidden message window of our own class receives the later
// starts' requests as WM_COPYDATA. Everything here runs on the thread that
// calls guard_start (the UI thread), which owns the window; requests are
// handled one at a time while that thread pumps messages.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "instance_guard/transport.h"
#include "text/utf8.h"

namespace oru::instance_guard {
namespace {

// What the message window carries as its user data; freed on WM_DESTROY.
struct WindowBlock {
  DeliverFn deliver;
};

// The first call, with no output buffer, only measures the length in UTF-16 units; the second
// fills a string of exactly that size. Passing the byte count means the view needs no terminator
// and none is counted. Empty input measures as 0 and yields an empty string.
std::wstring widen(std::string_view utf8) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// wchar_t is 16 bits wide on Windows, so copying unit by unit keeps surrogate pairs intact.
std::u16string as_utf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address through
// the buffer argument, hence the cast of &buffer. If no message is found, length stays 0 and the
// view is empty, a case failure() covers by printing the number.
std::string system_text(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring_view message(buffer, length);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied", which fits inside a longer sentence.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                              message.back() == L'.')) {
    message.remove_suffix(1);
  }
  // The view points into the system's buffer, so the conversion has to come before LocalFree.
  std::string text = text::utf16_to_utf8(as_utf16(message));
  ::LocalFree(buffer);
  return text;
}

// Callers read GetLastError() into a variable before building the name, because the string work in
// between could overwrite it. With no system text for code 5, the result ends in ": ошибка 5".
Error failure(std::string_view what, std::string_view name, DWORD error_code) {
  std::string text(what);
  text += ' ';
  text += name;
  text += ": ";
  const std::string reason = system_text(error_code);
  text += reason.empty() ? "ошибка " + std::to_string(error_code) : reason;
  return error(std::move(text));
}

// The block pointer comes in as the last argument of CreateWindowExW and is kept in GWLP_USERDATA
// from WM_CREATE to WM_DESTROY. Messages sent before WM_CREATE go to DefWindowProcW and never
// touch it.
LRESULT CALLBACK guard_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
      return 0;
    case WM_DESTROY:
      // SetWindowLongPtrW returns the previous value, so the pointer is cleared and taken in one
      // step, and a later message finds null instead of a freed block.
      delete reinterpret_cast<WindowBlock*>(::SetWindowLongPtrW(window, GWLP_USERDATA, 0));
      return 0;
    case WM_COPYDATA: {
      const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      const auto* block = reinterpret_cast<const WindowBlock*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      // deliver is empty until guard_listen sets it; calling an empty std::function would throw.
      if (request != nullptr && block != nullptr && block->deliver) {
        const std::string_view payload = request->lpData != nullptr
                                             ? std::string_view(static_cast<const char*>(request->lpData), request->cbData)
                                             : std::string_view();
        try {
          // The payload belongs to the sender and is readable only while this message is being
          // handled, so it is decoded here instead of being kept as a view. dwData carries the tag
          // that guard_start put there.
          if (std::optional<ForwardedStart> start = decode_request(request->dwData, payload)) {
            block->deliver(std::move(*start), {});
          }
        } catch (...) {
          // Nothing may unwind through the system's message dispatch.
        }
      }
      return 1;
    }
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

// guard_start fills this in stages, and guard_release checks the mutex and the window for null, so
// a partly built guard can be released too.
struct Guard {
  HANDLE mutex = nullptr;
  HWND window = nullptr;
  WindowBlock* block = nullptr;  // owned by the window
};

// The parameters are ignored: the arguments are read again from the process command line, which is
// UTF-16 and so does not depend on the code page of argv.
StartInfo current_start_info(int, const char* const*) {
  // The measuring call counts the terminator and the second does not: for C:\app they return 7 and
  // 6, and the resize to 6 drops the trailing null. If the directory grew in between, the second
  // returns a needed size that is not below the buffer's, and the result is cleared.
  std::wstring cwd(::GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = cwd.empty() ? 0 : ::GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
  cwd.resize(length < cwd.size() ? length : 0);  // empty if it failed or changed in between

  std::vector<std::u16string> args;
  int count = 0;
  if (wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(as_utf16(argv[i]));
    ::LocalFree(argv);
  }
  StartInfo start;
  start.payload = build_forward_payload(as_utf16(cwd), args);
  return start;
}

// Both processes must derive the same three names from the identifier, or they would not find each
// other. The outcome is First with a guard, Forwarded after a request was sent, or Unguarded when
// the mutex exists but its window cannot be found.
Result<GuardOutcome> guard_start(std::string_view identifier, const StartInfo& later_start) {
  const std::wstring base = widen(identifier);
  const std::wstring lock_name = base + L"-sim";
  const std::wstring class_name = base + L"-sic";
  const std::wstring window_name = base + L"-siw";

  const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, lock_name.c_str());
  if (mutex == nullptr) {
    const DWORD error_code = ::GetLastError();
    return failure("не удалось создать мьютекс", std::string(identifier) + "-sim", error_code);
  }
  // CreateMutexW also succeeds when the mutex exists and only the last error tells the cases
  // apart, so it must be read before any other system call.
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    const HWND first = ::FindWindowW(class_name.c_str(), window_name.c_str());
    if (first == nullptr) {
      // The holder has the lock but no window yet. The handle stays open, unused, until this process ends.
      return GuardOutcome{GuardRole::Unguarded, {}};
    }
    // Windows restricts which process may take the foreground. This start passes its own right on
    // before sending, since the first instance may raise its window while handling the request.
    DWORD first_process = 0;
    if (::GetWindowThreadProcessId(first, &first_process) != 0 && first_process != 0) {
      ::AllowSetForegroundWindow(first_process);
    }
    COPYDATASTRUCT request{static_cast<ULONG_PTR>(later_start.tag), static_cast<DWORD>(later_start.payload.size()),
                           const_cast<char*>(later_start.payload.data())};
    DWORD_PTR answer = 0;
    // The call blocks until the other window procedure returns or the timeout passes, so the
    // request may point straight into later_start. Zero means failure or timeout; it is reported
    // as a warning and the outcome is still Forwarded.
    if (::SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_NORMAL,
                              kForwardTimeoutMs, &answer) == 0) {
      const DWORD error_code = ::GetLastError();
      warn_forward_failed(static_cast<long>(error_code), system_text(error_code));
    }
    ::CloseHandle(mutex);
    return GuardOutcome{GuardRole::Forwarded, {}};
  }

  GuardHandle guard(new Guard{mutex, nullptr, nullptr});
  const HINSTANCE module = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = guard_window_procedure;
  window_class.hInstance = module;
  window_class.lpszClassName = class_name.c_str();
  if (::RegisterClassExW(&window_class) == 0) {
    const DWORD error_code = ::GetLastError();
    return failure("не удалось зарегистрировать класс окна", std::string(identifier) + "-sic", error_code);
  }
  // CreateWindowExW runs WM_CREATE before it returns, so on success the window already holds this
  // pointer; release() then ends the local ownership to prevent a double free.
  auto block = std::make_unique<WindowBlock>();
  const HWND window =
      ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, class_name.c_str(),
                        window_name.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr, module, block.get());
  if (window == nullptr) {
    // Creation can fail only before WM_CREATE, so the block is still ours to free.
    const DWORD error_code = ::GetLastError();
    return failure("не удалось создать окно", std::string(identifier) + "-siw", error_code);
  }
  guard->block = block.release();
  guard->window = window;
  ::SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  return GuardOutcome{GuardRole::First, std::move(guard)};
}

// Needs a guard from a First outcome, since block is null until the window exists.
Status guard_listen(Guard& guard, DeliverFn deliver) {
  guard.block->deliver = std::move(deliver);
  return success();
}

// Must run on the thread that called guard_start: only the owning thread can release the mutex,
// and only the creating thread can destroy the window. WM_DESTROY is handled inside DestroyWindow,
// before the guard itself is deleted.
void guard_release(Guard* guard) {
  if (guard == nullptr) return;
  if (guard->mutex != nullptr) {
    ::ReleaseMutex(guard->mutex);
    ::CloseHandle(guard->mutex);
  }
  if (guard->window != nullptr) ::DestroyWindow(guard->window);  // frees the block (WM_DESTROY)
  delete guard;
}

}  // namespace oru::instance_guard
