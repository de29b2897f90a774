#pragma once
// What becomes of a permission request that the window's own rule leaves undecided: the person
// at the window is asked, or a remembered answer is given, or it is denied.
#include <optional>

#include "navigation/classify.h"

namespace oru::permissions {

// The kinds a person can be asked for; their answers are remembered per origin. A clipboard read
// is asked for by the top-level document alone (the window shell hears of no other).
enum class AskableKind { Notifications, Geolocation, ClipboardRead };

// What the person answered before for an origin and kind, if anything.
enum class Remembered { Nothing, Allow, Block };

enum class Outcome { Allow, Deny, Ask };

// `kind` is none for a kind that is never asked (the engine's default, a denial, stays).
// `requester` is the link class of the requesting frame's origin; `top_level_is_site` whether
// the window shows a page of the site. Only the site's own frames on a site page are asked:
// the program's local pages and other origins never see a bar.
Outcome answer_undecided(std::optional<AskableKind> kind, navigation::LinkClass requester, bool top_level_is_site,
                         Remembered remembered);

}  // namespace oru::permissions
