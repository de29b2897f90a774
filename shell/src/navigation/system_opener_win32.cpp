// On Windows the shell's execute operation with the default verb opens an address.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "navigation/system_opener.h"

namespace oru::navigation {

// The handler gets the address on its command line, which holds at most 32767 UTF-16
// units with its terminating NUL; an address in UTF-8 never has fewer bytes than units.
const std::size_t kLongestHandOver = 32767 - 1;

namespace {

// The program adds its own engine's switches to this variable; the handlers, a browser on the
// same engine among them, get it as the session set it. Taken before main, while no thread
// runs and before the program changes it.
constexpr const wchar_t* kEngineSwitches = L"QTWEBENGINE_CHROMIUM_FLAGS";
const std::optional<std::wstring> session_engine_switches = []() -> std::optional<std::wstring> {
  const DWORD n = GetEnvironmentVariableW(kEngineSwitches, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(kEngineSwitches, value.data(), n));
  return value;
}();

std::wstring widen(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = "system error " + std::to_string(code);
  if (n > 0) {
    const int len = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), utf8.data(), len, nullptr, nullptr);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) utf8.pop_back();
    text = utf8 + " (" + std::to_string(code) + ")";
  }
  LocalFree(buffer);
  return text;
}
}  // namespace

Status open_with_default_handler(const std::string& address) {
  // Some of the shell's handlers are COM objects that need a single-threaded apartment,
  // and the pool thread that runs this has none of its own.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring wide = widen(address);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = nullptr;  // the default verb
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  // The shell starts the handler with the process's environment block. The engine read the
  // variable once, when it started; the system serializes its calls on the block.
  SetEnvironmentVariableW(kEngineSwitches, session_engine_switches ? session_engine_switches->c_str() : nullptr);
  const bool opened = ShellExecuteExW(&info);
  const DWORD code = opened ? ERROR_SUCCESS : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (opened) return success();
  return error(system_message(code));
}

}  // namespace oru::navigation
