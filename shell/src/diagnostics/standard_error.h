#pragma once
// Diagnostics are whole lines on standard error, each written at once and flushed, so that lines
// from several threads never interleave within a line and none waits in a buffer at an abrupt end.
#include <string_view>

namespace oru::diagnostics {

// Writes `line` and a line break to standard error in one write, then flushes it.
void write_error_line(std::string_view line);

}  // namespace oru::diagnostics
