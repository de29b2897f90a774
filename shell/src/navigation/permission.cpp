#include "navigation/permission.h"

namespace oru::navigation {

PermissionAnswer decide_permission(PermissionKind kind, LinkClass requester, bool on_site) {
  switch (kind) {
    case PermissionKind::Microphone:
      return requester == LinkClass::Site && on_site ? PermissionAnswer::Allow : PermissionAnswer::Deny;
    case PermissionKind::Camera:
    case PermissionKind::MicrophoneAndCamera:  // includes the camera
      return PermissionAnswer::Deny;
    // Pointer lock is no permission in other web views: a gesture of the program's own pages is
    // enough (Escape releases it). A frame from elsewhere gets the engine's default.
    case PermissionKind::MouseLock:
      if (requester == LinkClass::Site || requester == LinkClass::Local) return PermissionAnswer::Allow;
      break;
    case PermissionKind::Geolocation:
    case PermissionKind::Notifications:
    case PermissionKind::ScreenCapture:
    case PermissionKind::ClipboardRead:
    case PermissionKind::Other: break;
  }
  return PermissionAnswer::NoDecision;
}

PermissionAnswer decide_permission(PermissionKind kind, const std::optional<url::Url>& requester,
                                   const std::optional<url::Url>& top_level, const url::Url& site) {
  const LinkClass requester_class = requester ? classify_link(*requester, site) : LinkClass::Blocked;
  const bool on_site = top_level && classify_link(*top_level, site) == LinkClass::Site;
  return decide_permission(kind, requester_class, on_site);
}

}  // namespace oru::navigation
