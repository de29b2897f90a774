#pragma once
// What a page asks for, one type from the engine's request to the file of remembered answers.

namespace oru::permissions {

enum class PermissionKind {
  Microphone,
  Camera,
  MicrophoneAndCamera,
  Geolocation,
  Notifications,
  ScreenCapture,
  MouseLock,
  ClipboardRead,  // the page reads what the clipboard holds (navigator.clipboard.readText, read)
  Other,
};

// The kinds a person is asked for; their answers are remembered per origin. A clipboard read is
// asked for by the top-level document alone (the window shell hears of no other).
constexpr bool is_askable(PermissionKind kind) {
  return kind == PermissionKind::Notifications || kind == PermissionKind::Geolocation ||
         kind == PermissionKind::ClipboardRead;
}

}  // namespace oru::permissions
