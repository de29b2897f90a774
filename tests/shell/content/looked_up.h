#pragma once
// A look-up's outcome in a form tests compare.
#include <string>

#include "content/store.h"

namespace oru::content::testing {

// The bytes, or "<missing>" / "<corrupt>".
inline std::string looked_up(const Result<std::string, LookupFailure>& found) {
  if (found) return *found;
  return found.error() == LookupFailure::Missing ? "<missing>" : "<corrupt>";
}

}  // namespace oru::content::testing
