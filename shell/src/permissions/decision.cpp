/*
 * Settles a request from its kind, its frame, the page and the earlier answer.
 */
#include "permissions/decision.h"

namespace oru::permissions {

Outcome answer_undecided(std::optional<AskableKind> kind, navigation::LinkClass requester, bool top_level_is_site,
                         Remembered remembered) {
  // Comes before the remembered answer, so a stored Allow has no effect in a frame of another
  // origin.
  if (!kind || requester != navigation::LinkClass::Site || !top_level_is_site) return Outcome::Deny;
  switch (remembered) {
    case Remembered::Allow: return Outcome::Allow;
    case Remembered::Block: return Outcome::Deny;
    case Remembered::Nothing: break;
  }
  return Outcome::Ask;
}

}  // namespace oru::permissions
