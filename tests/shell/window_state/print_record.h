/*
 * Gives GoogleTest a one-line text for a `WindowRecord`; a flag is named only when it differs from
 * a fresh record, so plain windows print briefly.
 */
#pragma once
// Readable test failures for the keeper's records.
#include <ostream>

#include "window_state/record.h"

namespace oru::window_state {

inline void PrintTo(const WindowRecord& r, std::ostream* out) {
  *out << "{" << r.width << "x" << r.height << " at " << r.x << "," << r.y << " prev " << r.prev_x
       << "," << r.prev_y << (r.maximized ? " maximized" : "") << (r.visible ? "" : " hidden")
       << (r.decorated ? "" : " undecorated") << (r.fullscreen ? " fullscreen" : "") << "}";
}

}  // namespace oru::window_state
