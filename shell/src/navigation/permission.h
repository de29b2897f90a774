#pragma once
// What a page's request for a device permission gets: a pure decision over the kind
// asked for, who asks and what the window shows.
#include <optional>

#include "navigation/classify.h"

namespace oru::navigation {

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

// NoDecision leaves the request to the window shell's default for it; on this engine,
// which has no prompt of its own, that default is a denial.
enum class PermissionAnswer { Allow, Deny, NoDecision };

// `requester` is the link class of the requesting frame's origin; `on_site` says whether
// the committed top-level document is a page of the site. The microphone goes to the
// site's own frames on a site page only; the camera to nobody; the rest is not ours.
PermissionAnswer decide_permission(PermissionKind kind, LinkClass requester, bool on_site);

// The same over what the engine reports: the requesting frame's origin and the committed
// top-level address (none where an address does not parse: nobody's), against the site address.
PermissionAnswer decide_permission(PermissionKind kind, const std::optional<url::Url>& requester,
                                   const std::optional<url::Url>& top_level, const url::Url& site);

}  // namespace oru::navigation
