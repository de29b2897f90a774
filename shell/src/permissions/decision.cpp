/*
 * Decides a permission request in two steps: addresses are first reduced to a place, then kind,
 * place, earlier answer and desktop state give the decision, with no state kept between calls.
 */
#include "permissions/decision.h"

namespace oru::permissions {

using navigation::LinkClass;

Place place_of(const std::optional<url::Url>& requester, const std::optional<url::Url>& top_level,
               const url::Url& site) {
  // A missing requester becomes Blocked, which no kind below grants or asks about.
  return {requester ? navigation::classify_link(*requester, site) : LinkClass::Blocked,
          top_level && navigation::classify_link(*top_level, site) == LinkClass::Site};
}

Decision decide(const Request& r) {
  const LinkClass requester = r.place.requester;
  const bool site_on_site = requester == LinkClass::Site && r.place.on_site;
  switch (r.kind) {
    case PermissionKind::Microphone: return site_on_site ? Decision::Grant : Decision::Deny;
    case PermissionKind::MouseLock:
      return requester == LinkClass::Site || requester == LinkClass::Local ? Decision::Grant : Decision::Deny;
    case PermissionKind::Camera:
    case PermissionKind::MicrophoneAndCamera:  // includes the camera
    case PermissionKind::ScreenCapture:
    case PermissionKind::Other: return Decision::Deny;
    case PermissionKind::Notifications:
    case PermissionKind::Geolocation:
    case PermissionKind::ClipboardRead: break;
  }
  // Comes before the remembered answer, so a stored Allow gives nothing to a frame outside the
  // site or on another top-level page.
  if (!site_on_site) return Decision::Deny;
  switch (r.remembered) {
    case Remembered::Nothing: return Decision::Ask;
    case Remembered::Block: return Decision::Deny;
    case Remembered::Allow: break;
  }
  // Reached only with a remembered Allow; a Block has already returned Deny.
  if (r.kind == PermissionKind::Notifications && !r.desktop_can_notify) return Decision::DenyForNow;
  return Decision::Grant;
}

}  // namespace oru::permissions
