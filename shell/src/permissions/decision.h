#pragma once
// What a page's permission request gets: one decision over the kind asked for, who asks, what
// the window shows, what the person answered before and whether the desktop can show
// notifications.
#include <optional>

#include "navigation/classify.h"
#include "permissions/kind.h"

namespace oru::permissions {

// What the person answered before for an origin and kind, if anything.
enum class Remembered { Nothing, Allow, Block };

enum class Decision {
  Grant,
  Deny,
  Ask,         // the bar asks the person
  DenyForNow,  // denied, and the next request is decided afresh
};

// Who asks and where, the engine's addresses classified once against the site address: the
// requesting frame's origin (none where it does not parse: nobody's) and the committed top-level
// address (none: no site page).
struct Place {
  navigation::LinkClass requester = navigation::LinkClass::Blocked;
  bool on_site = false;
};
Place place_of(const std::optional<url::Url>& requester, const std::optional<url::Url>& top_level,
               const url::Url& site);

struct Request {
  PermissionKind kind = PermissionKind::Other;
  Place place;
  Remembered remembered = Remembered::Nothing;
  bool desktop_can_notify = false;  // the desktop's notification service is there now
};

// The microphone goes to the site's own frames on a site page; the camera and screen capture to
// nobody; pointer lock to the site's and the program's own pages. Notifications, location and
// clipboard reading are asked of the person for the site's own frames on a site page only, and
// what they answered is given again; a granted notification waits while the desktop cannot show
// notifications, so that the page's notifications get their error event.
Decision decide(const Request& request);

}  // namespace oru::permissions
